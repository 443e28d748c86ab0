/*
 * Checks which strings pass as database names and as index file stems, and how typed names are
 * tidied.
 */
#include "main/logic/database_name.h"

#include <gtest/gtest.h>

namespace qb::qxmain {
namespace {

TEST(DatabaseName, AcceptsCapitalsDigitsAndDollarUpToEight) {
    for (const char* good : {"A", "CUSTOMER", "$1", "X2Y3Z4W5", "12345678"}) {
        EXPECT_TRUE(is_database_name(good)) << good;
    }
    // "cust" fails because is_database_name does not change case; typed text has to go through
    // typed_database_name first.
    for (const char* bad :
         {"", "NINECHARS", "A-B", "cust", "A.B", "A B", "A\\B", "A_B", "..", "A:B"}) {
        EXPECT_FALSE(is_database_name(bad)) << bad;
    }
}

TEST(DatabaseName, TypedNamesAreTrimmedAndUpperCased) {
    EXPECT_EQ(typed_database_name("  cust  "), "CUST");
    EXPECT_EQ(typed_database_name("MiXeD1$"), "MIXED1$");
    // A blank answer becomes empty, which is_database_name refuses.
    EXPECT_EQ(typed_database_name("   "), "");
}

TEST(DatabaseName, IndexStemsCannotLeaveTheFolder) {
    for (const char* good : {"NAMES", "BY_ZIP", "A1"})
        EXPECT_TRUE(is_plain_file_stem(good)) << good;
    // erase_database_files builds file names from these stems, so separators, colons, dots and
    // wildcards must fail. Underscores pass here, though not in database names.
    for (const char* bad : {"", "..\\X", "\\ROOT", "C:X", "A.B", "A/B", "*", "TOOLONGNAME"}) {
        EXPECT_FALSE(is_plain_file_stem(bad)) << bad;
    }
}

}  // namespace
}  // namespace qb::qxmain

/*
 * Checks the three forms of a directory path: the stored one with a backslash at both ends, the
 * one used to enter the directory, and the one shown after the drive.
 */
#include "main/logic/path_form.h"

#include <gtest/gtest.h>

namespace qb::qxmain {
namespace {

TEST(NormalisePath, GivesUpperCaseWithBackslashesAtBothEnds) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Blanks and control characters go from the ends only, so "a b" keeps its space. Blank input
    // becomes the root.
    const Case cases[] = {
        {"data", "\\DATA\\"},
        {"", "\\"},
        {"   ", "\\"},
        {"\\", "\\"},
        {"  \\Data\\Sub  ", "\\DATA\\SUB\\"},
        {"\tdata\x01", "\\DATA\\"},
        {"\\DATA", "\\DATA\\"},
        {"data\\", "\\DATA\\"},
        {"a b", "\\A B\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalise_path(c.typed), c.stored) << c.typed;
}

TEST(DirectoryToEnter, DropsTheFinalBackslashExceptAtTheRoot) {
    EXPECT_EQ(directory_to_enter(""), "");
    // The root keeps its backslash, while an empty path stays empty.
    EXPECT_EQ(directory_to_enter("\\"), "\\");
    EXPECT_EQ(directory_to_enter("\\DATA\\"), "\\DATA");
    EXPECT_EQ(directory_to_enter("DATA\\"), "\\DATA");
    EXPECT_EQ(directory_to_enter("\\A\\B\\"), "\\A\\B");
}

TEST(ShownLocation, RemovesEveryTrailingBackslash) {
    EXPECT_EQ(shown_location("C:", "\\DATA\\"), "C:\\DATA");
    EXPECT_EQ(shown_location("C:", "\\"), "C:");
    EXPECT_EQ(shown_location("A:", ""), "A:");
    EXPECT_EQ(shown_location("C:", "\\DATA\\\\"), "C:\\DATA");
}

}  // namespace
}  // namespace qb::qxmain

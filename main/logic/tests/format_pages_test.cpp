/*
 * Checks the paging of a field list that shows up to fifteen fields at a time and numbers them
 * from 1.
 */
#include "main/logic/format_pages.h"

#include <gtest/gtest.h>

namespace qb::qxmain {
namespace {

TEST(FormatPages, SixteenFieldsMakeTwoPages) {
    FieldPage page = field_page(1, 16);
    EXPECT_EQ(page.first, 1);
    EXPECT_EQ(page.last, 15);
    page = field_page(field_page_ahead(page.first), 16);
    EXPECT_EQ(page.first, 16);
    EXPECT_EQ(page.last, 16);
    // field_page_ahead is not given the field count, so field_page has to bring the start back.
    page = field_page(field_page_ahead(page.first), 16);
    EXPECT_EQ(page.first, 16) << "moved back onto the last page";
    EXPECT_EQ(field_page_back(16), 1);
    EXPECT_EQ(field_page_back(1), 1);
}

TEST(FormatPages, NoFieldsShowNothing) {
    FieldPage page = field_page(1, 0);
    EXPECT_EQ(page.first, 1);
    // A last below first marks an empty page.
    EXPECT_LT(page.last, page.first);
    page = field_page(31, 0);
    EXPECT_LT(page.last, page.first);
}

}  // namespace
}  // namespace qb::qxmain

/*
 * Checks the arithmetic that places names in the directory and turns its pages, with nothing
 * drawn. Cells are numbered from 0 within a page, and a page is known by the offset of its first
 * name, which the paging calls take and give back.
 */
#include "main/logic/directory_pages.h"

#include <gtest/gtest.h>

namespace qb::qxmain {
namespace {

TEST(DirectoryPages, BriefListIsSixColumnsOfEighteen) {
    struct Case {
        int k, row, column;
    };
    // Names run down a column before the next one starts, 12 screen columns further right. Cell
    // 107 is 5 * 18 + 17, so it lands on row 3 + 17 = 20 and column 1 + 5 * 12 = 61.
    const Case cases[] = {{0, 3, 1}, {17, 20, 1}, {18, 3, 13}, {35, 20, 13}, {107, 20, 61}};
    for (const Case& c : cases) {
        CellPosition at = directory_position(false, c.k);
        EXPECT_EQ(at.row, c.row) << c.k;
        EXPECT_EQ(at.column, c.column) << c.k;
    }
    CellPosition detail = directory_position(true, 15);
    EXPECT_EQ(detail.row, 20);
    EXPECT_EQ(detail.column, 10);
}

TEST(DirectoryPages, OneHundredAndNineNamesPageByOneHundredAndEight) {
    const int count = 109, size = directory_page_size(false);
    EXPECT_EQ(size, 108);
    EXPECT_EQ(names_on_page(count, 0, size), 108);
    EXPECT_FALSE(has_page_before(0));
    EXPECT_TRUE(has_page_after(count, 0, size));
    int next = page_ahead(count, 0, size);
    EXPECT_EQ(next, 108);
    EXPECT_EQ(names_on_page(count, next, size), 1);
    EXPECT_TRUE(has_page_before(next));
    EXPECT_FALSE(has_page_after(count, next, size));
    EXPECT_EQ(page_ahead(count, next, size), next) << "no page after the last";
    EXPECT_EQ(page_back(next, size), 0);
    EXPECT_EQ(page_back(5, size), 0) << "never below 0";
    EXPECT_FALSE(has_page_after(108, 0, size)) << "exactly one full page";
}

TEST(DirectoryPages, DetailedListPagesBySixteen) {
    EXPECT_EQ(directory_page_size(true), 16);
    EXPECT_EQ(page_ahead(17, 0, 16), 16);
    EXPECT_EQ(names_on_page(17, 16, 16), 1);
}

TEST(DirectoryPages, RenamePageHasFiveNamesARow) {
    CellPosition at = rename_position(0);
    EXPECT_EQ(at.row, 3);
    EXPECT_EQ(at.column, 1);
    // Here names run along the row instead: 9 is the fifth name of the second row.
    at = rename_position(9);
    EXPECT_EQ(at.row, 4);
    EXPECT_EQ(at.column, 64);
    at = rename_position(99);
    EXPECT_EQ(at.row, 22);
    EXPECT_EQ(rename_page_ahead(150, 0), 100);
    // 100 + 100 would pass the 150 names, so the offset stays at 100.
    EXPECT_EQ(rename_page_ahead(150, 100), 100) << "taken back past the count";
}

}  // namespace
}  // namespace qb::qxmain

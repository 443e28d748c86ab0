/*
 * Checks how items are taken from driver text, first through ItemReader alone and then through
 * read_printer_driver into a PrintingState. Lines and numbers share one read position, so the
 * tests read in file order, and a line read after a number shows where that number stopped. The
 * driver tests share kDriver and vary it by cutting or replacing text.
 */
#include "print/definition_items.h"

#include <gtest/gtest.h>

#include "print/printer_driver.h"

namespace qb::printing {
namespace {

TEST(DefinitionItems, LinesAndNumbers) {
    ItemReader items(
        "First line, with \"quotes\"\r\n1,2, 3\r\nnext\r\n 4 \r\n5\r\n6\r\n-7.5,x\r\nlast");
    std::string text;
    double n = 0;
    ASSERT_TRUE(items.line(&text));
    EXPECT_EQ(text, "First line, with \"quotes\"");
    for (double expected : {1.0, 2.0, 3.0}) {
        ASSERT_TRUE(items.number(&n));
        EXPECT_EQ(n, expected);
    }
    // The 3 took its line end with it; otherwise this read would give an empty line.
    ASSERT_TRUE(items.line(&text));
    EXPECT_EQ(text, "next");
    // The x is no number but still counts as an item: it reads as 0 and the call succeeds.
    for (double expected : {4.0, 5.0, 6.0, -7.5, 0.0}) {
        ASSERT_TRUE(items.number(&n));
        EXPECT_EQ(n, expected);
    }
    ASSERT_TRUE(items.line(&text));
    EXPECT_EQ(text, "last");
    EXPECT_FALSE(items.line(&text));
    EXPECT_FALSE(items.number(&n));
}

TEST(DefinitionItems, GroupsOnOneLineOrOnePerLineReadAlike) {
    for (std::string_view bytes : {"10,20,30\r\nTail\r\n", "10\r\n20\r\n30\r\nTail\r\n",
                                   "10 20 30\r\nTail\r\n", "10, 20 ,30 \r\nTail\r\n"}) {
        ItemReader items(bytes);
        int a = 0, b = 0, c = 0;
        std::string tail;
        ASSERT_TRUE(items.integer(&a) && items.integer(&b) && items.integer(&c)) << bytes;
        ASSERT_TRUE(items.line(&tail));
        EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({10, 20, 30})) << bytes;
        EXPECT_EQ(tail, "Tail") << bytes;
    }
}

TEST(DefinitionItems, CountsAndLimits) {
    ItemReader items("12\r\nabc\r\n99999999\r\n 3 things\r\n");
    int n = -1;
    ASSERT_TRUE(items.count(&n));
    EXPECT_EQ(n, 12);
    ASSERT_TRUE(items.count(&n));
    EXPECT_EQ(n, 0);  // not a number
    ASSERT_TRUE(items.count(&n));
    // 99999999 is held to the largest signed 16-bit value.
    EXPECT_EQ(n, 32767);
    // A count uses up its whole line: "things" is not left for the next read, which fails.
    ASSERT_TRUE(items.count(&n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(items.count(&n));
}

// LF alone ends a line, an empty line comes back as an empty text, and the last line needs no line
// end.
TEST(DefinitionItems, LineWithoutCarriageReturn) {
    ItemReader items("a\nb\r\n\r\nc");
    std::string text;
    std::vector<std::string> lines;
    while (items.line(&text)) lines.push_back(text);
    EXPECT_EQ(lines, std::vector<std::string>({"a", "b", "", "c"}));
}

// The values checked below differ from each other, so an item read from the wrong place shows.
constexpr std::string_view kDriver =
    "Office laser\r\nLPT2:\r\n27 69\r\n27 69 27 38\r\nreserved\r\n3\r\n12\r\n0\r\n"
    "27 40\r\n27 66\r\n27 73\r\n27 85\r\n27 79\r\n27 15\r\n18\r\n5,64,2,0,0,0\r\n1.5\r\n";

TEST(PrinterDriver, ReadsEveryItem) {
    PrintingState p;
    read_printer_driver(kDriver, &p);
    EXPECT_EQ(p.printer_name.str(), "Office laser");
    EXPECT_EQ(p.printer_device.str(), "LPT2:");
    EXPECT_EQ(p.init_string.str(), "27 69");
    EXPECT_EQ(p.reset_string.str(), "27 69 27 38");
    EXPECT_EQ(p.form_feed_kind, 3);
    EXPECT_EQ(p.form_feed_string.str(), "12");
    EXPECT_EQ(p.code_normal.str(), "27 40");
    EXPECT_EQ(p.code_bold.str(), "27 66");
    EXPECT_EQ(p.code_italic.str(), "27 73");
    EXPECT_EQ(p.code_underline.str(), "27 85");
    EXPECT_EQ(p.code_overstrike.str(), "27 79");
    EXPECT_EQ(p.compressed_on.str(), "27 15");
    EXPECT_EQ(p.compressed_off.str(), "18");
    EXPECT_EQ(p.left_margin, 5);
    EXPECT_EQ(p.page_length, 64);
    EXPECT_EQ(p.form_feed_delay, 2);
}

TEST(PrinterDriver, ShortFileKeepsTheItemsItDoesNotHold) {
    PrintingState p;
    // Values set beforehand show which fields the short file leaves alone.
    p.page_length = 60;
    p.left_margin = 1;
    p.code_bold = "old";
    std::string_view cut = kDriver.substr(0, kDriver.find("27 66"));  // ends after item 9
    read_printer_driver(cut, &p);
    EXPECT_EQ(p.printer_name.str(), "Office laser");
    EXPECT_EQ(p.code_normal.str(), "27 40");
    EXPECT_EQ(p.code_bold.str(), "old");
    EXPECT_EQ(p.page_length, 60);
    EXPECT_EQ(p.left_margin, 1);
}

TEST(PrinterDriver, PageLengthZero) {
    PrintingState p;
    p.page_length = 66;
    std::string driver(kDriver);
    // The line's last three zeros stay, so it still holds six numbers. A zero in the file is a
    // value and replaces the 66.
    driver.replace(driver.find("5,64,2"), 6, "0,0,0");
    read_printer_driver(driver, &p);
    EXPECT_EQ(p.page_length, 0);
}

}  // namespace
}  // namespace qb::printing

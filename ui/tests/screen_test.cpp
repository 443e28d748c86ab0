/*
 * Checks the drawing routines by writing to the screen cells and reading characters and attributes
 * back through the fixture. Rows and columns count from 1 on a screen of 25 by 80, which the
 * fixture blanks before each test, so an untouched cell reads as a blank in attribute 7. The tests
 * also cover the current colour and print position, the sounds and the text helpers, which need no
 * fixture.
 */
#include <gtest/gtest.h>

#include "platform/far_memory.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/tests/toolkit_fixture.h"
#include "ui/text.h"

namespace qb::testing {
namespace {

using ScreenTest = ToolkitTest;

TEST(AttributeOf, PacksForegroundBlinkAndBackground) {
    EXPECT_EQ(ui::attribute_of(7, 0), 0x07);
    EXPECT_EQ(ui::attribute_of(15, 4), 0x4F);
    // Foreground 30 is colour 14 plus 16 for blink, which moves to the top bit: 0x80 + 0x10 +
    // 0x0E.
    EXPECT_EQ(ui::attribute_of(16 + 14, 1), 0x80 + 0x1E);
    EXPECT_EQ(ui::attribute_of(3, 9), 0x13);  // background AND 7
}

TEST_F(ScreenTest, WriteRunsOnAcrossRowEndsAndStopsAtTheLastCell) {
    // Columns 78 to 80 take abc, and the remaining de goes on at the start of row 2.
    ui::scr_write(ui::screen_fields(), 1, 78, 15, 1, "abcde");
    EXPECT_EQ(text_at(1, 78, 3), "abc");
    EXPECT_EQ(text_at(2, 1, 2), "de");
    EXPECT_EQ(attr_at(2, 2), 0x1F);
    // Only two cells are left on the last row, so z is dropped.
    ui::scr_write(ui::screen_fields(), 25, 79, 7, 0, "xyz");
    EXPECT_EQ(text_at(25, 79, 2), "xy");
    // A start outside the screen must not come round to its first cells.
    ui::scr_write(ui::screen_fields(), 26, 1, 7, 0, "off");
    ui::scr_write(ui::screen_fields(), 1, 81, 7, 0, "off");
    EXPECT_EQ(text_at(1, 1, 3), "   ");
}

TEST_F(ScreenTest, WindowShowsPartOfATextPaddedWithBlanks) {
    // The start counts from 1: position 7 of Hello World gives World, and three blanks fill the
    // width of 8. A start past the end of the text gives blanks alone.
    struct Case {
        const char* text;
        int start, width;
        const char* shown;
    } cases[] = {
        {"Hello World", 7, 8, "World   "},
        {"Hi", 1, 5, "Hi   "},
        {"Hi", 3, 4, "    "},
        {"Hi", 9, 3, "   "},
    };
    for (const Case& c : cases) {
        // The row of # marks shows that exactly the given width is written and the cells behind it
        // stay.
        ui::scr_write(ui::screen_fields(), 5, 1, 7, 0, "########");
        ui::scr_write_window(ui::screen_fields(), 5, 1, 7, 0, c.text, c.start, c.width);
        EXPECT_EQ(text_at(5, 1, c.width), c.shown) << c.text << " from " << c.start;
        EXPECT_EQ(text_at(5, 1 + c.width, 8 - c.width), std::string(8 - c.width, '#'));
    }
    // Width 0 writes nothing, so the mark survives.
    ui::scr_write(ui::screen_fields(), 5, 1, 7, 0, "#");
    ui::scr_write_window(ui::screen_fields(), 5, 1, 7, 0, "abc", 1, 0);
    EXPECT_EQ(text_at(5, 1, 1), "#");
}

TEST_F(ScreenTest, InitialHighlightsTheFirstCapitalOnly) {
    ui::scr_write_initial(ui::screen_fields(), 3, 10, 7, 0, 15, 4, "re-Name Database");
    EXPECT_EQ(text_at(3, 10, 16), "re-Name Database");
    // The N is the fourth character, offset 3; the later D of Database keeps the normal attribute.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(attr_at(3, 10 + k), k == 3 ? 0x4F : 0x07) << "cell " << k;
    }
    ui::scr_write_initial(ui::screen_fields(), 4, 1, 7, 0, 15, 4, "no capitals here");
    for (int k = 0; k < 16; ++k) EXPECT_EQ(attr_at(4, 1 + k), 0x07);
    // All 16 cells become 0x11 first, so the recolouring of 8 cells shows its limit: columns 10 to
    // 17 change and column 18 does not.
    ui::scr_set_attr(ui::screen_fields(), 3, 10, 1, 1, 16);
    ui::scr_recolour_initial(ui::screen_fields(), 3, 10, 8, 7, 0, 15, 4);
    EXPECT_EQ(attr_at(3, 13), 0x4F);
    EXPECT_EQ(attr_at(3, 12), 0x07);
    EXPECT_EQ(attr_at(3, 18), 0x11);  // past the count
}

TEST_F(ScreenTest, BoxFillsRowsOfWidthCells) {
    // The text runs on inside the box, three cells to a row, so d starts the second row and blanks
    // fill what is left.
    ui::scr_write_box(ui::screen_fields(), 2, 5, 7, 0, 3, 7, "abcd");
    EXPECT_EQ(text_at(2, 5, 3), "abc");
    EXPECT_EQ(text_at(3, 5, 3), "d  ");
    EXPECT_EQ(text_at(4, 5, 2), "  ");
    EXPECT_EQ(text_at(4, 7, 1), " ");
}

TEST_F(ScreenTest, SaveAndRestoreKeepCharactersAndAttributes) {
    ui::scr_write(ui::screen_fields(), 10, 1, 14, 2, "keep");
    // Each cell takes two bytes, character and attribute, so 8 bytes hold the four cells.
    std::string saved(8, '\0');
    ui::scr_save(ui::screen_fields(), 10, 1, saved);
    ui::scr_fill(ui::screen_fields(), 10, 1, 7, 0, 4);
    ui::scr_restore(ui::screen_fields(), 10, 1, saved);
    EXPECT_EQ(text_at(10, 1, 4), "keep");
    EXPECT_EQ(attr_at(10, 4), 0x2E);
}

TEST_F(ScreenTest, FarTextsStopAtZeroOrAtTheBlockEnd) {
    platform::Segment segment = platform::far_allocate(16);
    ASSERT_NE(segment, 0);
    ASSERT_TRUE(platform::far_copy_padded(segment, 0, "far text", 16, 'x'));
    // The zero replaces the blank between the words, so the first write ends after far and cell 4
    // keeps the blank of the cleared screen.
    platform::far_pointer(segment)[3] = 0;
    ui::scr_write_far_z(ui::screen_fields(), 7, 1, 7, 0, segment, 0);
    EXPECT_EQ(text_at(7, 1, 4), "far ");
    ui::scr_write_far(ui::screen_fields(), 8, 1, 7, 0, segment, 4, 4);
    EXPECT_EQ(text_at(8, 1, 4), "text");
    // Offset 10 plus 100 passes the 16-byte block; the whole write is refused, not cut short.
    ui::scr_write_far(ui::screen_fields(), 9, 1, 7, 0, segment, 10, 100);  // leaves the block
    EXPECT_EQ(text_at(9, 1, 4), "    ");
    ui::scr_write_far_z(ui::screen_fields(), 9, 1, 7, 0, segment, 5);  // no zero before the end
    // Offsets 5 to 15 give 11 characters, ext and eight x; the twelfth cell stays blank.
    EXPECT_EQ(text_at(9, 1, 12), "ext" + std::string(8, 'x') + " ");
    platform::far_free(segment);
}

TEST_F(ScreenTest, TitleIsCentredOnColumnForty) {
    ui::title_bar("M A I N   M E N U       ");
    // The title has 24 characters, trailing blanks included, so it starts at 40 - 12 = 28.
    EXPECT_EQ(text_at(1, 28, 24), "M A I N   M E N U       ");
    EXPECT_EQ(text_at(1, 27, 1), " ");
    EXPECT_EQ(attr_at(1, 1), attr_of(ColourPair{0, kKeyColour}));
    EXPECT_EQ(attr_at(1, 80), attr_of(ColourPair{0, kKeyColour}));
    EXPECT_EQ(ui::title_column("N o t i c e"), 34);  // 40 - 5.5, the half rounded to even
    // The bar has its own colours, but later prints must find screen normal as the current colour.
    EXPECT_EQ(ui::current_colour().foreground, kScreenNormal.foreground);
}

TEST_F(ScreenTest, PrintsContinueOnTheRowAndLegendsAlternateColours) {
    ui::set_colour(kMessageNormal);
    ui::print_at(5, 3, "one ");
    // The second print starts where the first ended, at column 7.
    ui::print("two");
    EXPECT_EQ(text_at(5, 3, 7), "one two");
    EXPECT_EQ(attr_at(5, 9), attr_of(kMessageNormal));
    ui::locate(25, 1);
    ui::key_legend("F10", "Save  ");
    ui::key_legend("Esc", "Exit");
    // Key names stand in columns 1 to 3 and 10 to 12, their labels in 4 to 9 and 13 to 16.
    EXPECT_EQ(row_text(25).substr(0, 16), "F10Save  EscExit");
    EXPECT_EQ(attr_at(25, 1), attr_of(ColourPair{0, kKeyColour}));
    EXPECT_EQ(attr_at(25, 4), attr_of(kScreenHighlight));
    EXPECT_EQ(attr_at(25, 10), attr_of(ColourPair{0, kKeyColour}));
    ui::rule_line();
    EXPECT_EQ(row_text(23), std::string(80, static_cast<char>(205)));
    EXPECT_EQ(attr_at(23, 40), attr_of(ColourPair{kKeyColour, kScreenNormal.background}));
}

TEST_F(ScreenTest, BeepModeSilencesBeepAndBuzzButNotTheClick) {
    ui::beep();
    ui::low_buzz();
    ui::click();
    // Reading the sounds also empties the list, so the second check sees only what was made after
    // the mode changed.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"1000 30", "100 15", "4000 5"}));
    platform::session().beep_mode = 0;
    ui::beep();
    ui::low_buzz();
    ui::click();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"4000 5"}));
}

TEST(TextHelpers, TrimCaseAndWords) {
    // Tabs and control characters at the end are trimmed like blanks.
    EXPECT_EQ(rtrim_len("ab \t\x01"), 2u);
    EXPECT_EQ(ltrim_count("  ab "), 3u);
    EXPECT_EQ(trim_trailing("   "), "");
    EXPECT_EQ(trim_leading("  x y"), "x y");
    // Codes above 127 keep their value; only a-z is raised.
    EXPECT_EQ(upper("abc\x82z1"), "ABC\x82Z1");
    EXPECT_EQ(lower("ABC-z"), "abc-z");
    // The apostrophe and digits stay inside a word, so neil and rd are not raised, while the
    // hyphen starts a new one.
    EXPECT_EQ(ui::capitalised("o'neil mc-donald 3rd x1y"), "O'neil Mc-Donald 3rd X1y");
    // Letters are only raised; capitals inside a word are not lowered.
    EXPECT_EQ(ui::capitalised("hELLO"), "HELLO");
    EXPECT_EQ(ui::first_letter("report"), "R");
    EXPECT_EQ(ui::first_letter("9ab"), "9");
    EXPECT_EQ(ui::first_letter(""), "");
    EXPECT_EQ(ui::first_letter(std::string_view("\0a", 2)), std::string("\0a", 2));
}

}  // namespace
}  // namespace qb::testing

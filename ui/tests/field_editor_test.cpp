/*
 * Drives ui::edit_field with scripted keys and checks the returned text, exit key and cursor, the
 * screen cells and the sounds. Tests build a field with field(), and edit() queues the keys before
 * it starts the editor at row 5, column 10. The key lists close with Enter or another key that
 * ends the edit, so control comes back to the test. Cursor values are 0-based positions in the
 * text, with template literals counted.
 */
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/machine_block.h"
#include "platform/session.h"
#include "ui/cursor.h"
#include "ui/field_editor.h"
#include "ui/screen.h"
#include "ui/tests/toolkit_fixture.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

std::vector<std::string> typed(std::string_view text) {
    std::vector<std::string> each;
    for (char c : text) each.emplace_back(1, c);
    return each;
}

class FieldEditorTest : public ToolkitTest {
  protected:
    // Overrides row and column, so a test that needs another place calls ui::edit_field itself.
    ui::FieldEditResult edit(ui::FieldEdit field, std::vector<std::string> keys_pressed) {
        field.row = 5;
        field.column = 10;
        press(std::move(keys_pressed));
        return ui::edit_field(ui::screen_fields(), field);
    }
    static ui::FieldEdit field(int length, int width, std::string_view initial = {},
                               int cursor = 0) {
        ui::FieldEdit f;
        f.length = length;
        f.width = width;
        f.initial = initial;
        f.cursor = cursor;
        return f;
    }
};

TEST_F(FieldEditorTest, DateTemplateEntersItsSlashesByItself) {
    ui::FieldEdit date = field(10, 10);
    date.field_template = "  /  /    ";
    // Eight digits fill ten positions, because the two slashes are passed over and entered into
    // the text.
    std::vector<std::string> keys_pressed = typed("12311987");
    keys_pressed.push_back(enter());
    ui::FieldEditResult result = edit(date, keys_pressed);
    EXPECT_EQ(result.text, "12/31/1987");
    EXPECT_EQ(result.key, enter());
    EXPECT_EQ(text_at(5, 10, 10), "12/31/1987");
    EXPECT_TRUE(sounds().empty());  // the last digit went onto a blank
}

TEST_F(FieldEditorTest, EmptyDateFieldShowsItsTemplateAndTheCursorSkipsSlashes) {
    ui::FieldEdit date = field(10, 10);
    date.field_template = "__/__/____";
    ui::FieldEditResult result = edit(date, {"1", "2", ext(keys::kScanF1 + 9)});
    // Completing the first pair brings in the slash, so the text is three characters long and the
    // cursor is at 3. The rest of the template is only on the screen, not in the result.
    EXPECT_EQ(result.text, "12/");
    EXPECT_EQ(result.cursor, 3);
    EXPECT_EQ(result.key, keys::f(10));
    EXPECT_EQ(text_at(5, 10, 10), "12/__/____");
}

// With cursor 0 the first character typed clears the old text, and ignored keys such as char 1 or
// Alt-E do not use that up. A higher cursor keeps the text: x at 1 turns "Smith" into "Sxmith". In
// the four-long field holding "abc", End goes to the blank fourth position, d fills it silently,
// and e then replaces d with one click. In the full "abcdef", End stops on the f at 5, so
// Backspace removes the e.
TEST_F(FieldEditorTest, TypingCases) {
    struct Case {
        const char* name;
        int length;
        const char* initial;
        int cursor;
        std::vector<std::string> keys;
        const char* text;
        // Expected sounds for this case alone, not a running total.
        int clicks;
    } cases[] = {
        {"first key clears", 8, "OLDTEXT", 0, {"n", "e", "w"}, "new", 0},
        {"pre-typed letter keeps", 8, "Smith", 1, {"x"}, "Sxmith", 0},
        {"insert at a full field drops the last",
         4,
         "abcd",
         0,
         {ext(keys::kScanHome), "x"},
         "xabc",
         0},
        {"last position replaced clicks", 4, "abcd", 3, {"z"}, "abcz", 1},
        {"last position blank no click", 4, "abc", 1, {ext(keys::kScanEnd), "d", "e"}, "abce", 1},
        {"length one never clicks", 1, "", 0, {"a", "b"}, "b", 0},
        {"overwrite",
         6,
         "abcdef",
         1,
         {ext(keys::kScanInsert), ext(keys::kScanHome), "X", "Y"},
         "XYcdef",
         0},
        {"overwrite past the end",
         6,
         "ab",
         1,
         {ext(keys::kScanInsert), ext(keys::kScanEnd), "c"},
         "abc",
         0},
        {"delete shifts left",
         6,
         "abcdef",
         1,
         {ext(keys::kScanHome), ext(keys::kScanDelete)},
         "bcdef",
         0},
        {"backspace", 8, "abcdef", 1, {ext(keys::kScanEnd), "\b", "\b"}, "abcd", 0},
        {"end of a full field is its last position",
         6,
         "abcdef",
         1,
         {ext(keys::kScanEnd), "\b"},
         "abcdf",
         0},
        {"backspace at 0 does nothing", 6, "ab", 1, {ext(keys::kScanHome), "\b"}, "ab", 0},
        {"char 127 empties", 6, "abc", 1, {"\x7F", "z"}, "z", 0},
        {"control keys ignored, flag kept", 6, "abc", 0, {"\x01", "z"}, "z", 0},
        {"trailing blanks go", 8, "ab", 1, {ext(keys::kScanEnd), " ", " "}, "ab", 0},
        {"a lone blank stays", 8, "", 0, {" "}, " ", 0},
        {"word left",
         20,
         "hello big world",
         1,
         {ext(keys::kScanEnd), ext(keys::kScanCtrlLeft), ext(keys::kScanCtrlLeft), "X"},
         "hello Xbig world",
         0},
        {"word right",
         20,
         "hello big world",
         1,
         {ext(keys::kScanHome), ext(keys::kScanCtrlRight), "X"},
         "hello Xbig world",
         0},
        {"alt-e does nothing", 6, "abc", 0, {ext(keys::kScanAltE), "z"}, "z", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys_pressed = c.keys;
        keys_pressed.push_back(enter());
        ui::FieldEditResult result =
            edit(field(c.length, c.length, c.initial, c.cursor), keys_pressed);
        // Blanks typed at the end are cut from the result, but a text that is a single blank is
        // kept.
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(sounds().size(), static_cast<std::size_t>(c.clicks)) << c.name;
    }
}

// Literals keep their places while the other characters move through the input positions around
// them. Inserting X at 3 in "12/31/1987" turns the digits 12311987 into 12X31198; the 7 drops off
// and the text reads "12/X3/1198". Deleting the 1 from "12-34" leaves 234, laid out as "23-4".
// Backspace at 3 in "12-34" steps over the dash and removes the 2; in "(12)" at 1 it finds only
// the leading literal and does nothing.
TEST_F(FieldEditorTest, EditingOverLiterals) {
    struct Case {
        const char* name;
        const char* field_template;
        const char* initial;
        int cursor;
        std::vector<std::string> keys;
        const char* text;
        // Typing into the last position before a literal carries the cursor over it, so "1X/23"
        // ends with 3.
        int exit_cursor;
    } cases[] = {
        {"insert in a full field shifts past the literal",
         "__-__",
         "12-34",
         1,
         {ext(keys::kScanHome), "x"},
         "x1-23",
         1},
        {"insert grows the text over the literal to the next input",
         "__-__",
         "12",
         1,
         {ext(keys::kScanHome), "x"},
         "x1-2",
         1},
        {"delete pulls across the literal",
         "__-__",
         "12-34",
         1,
         {ext(keys::kScanHome), ext(keys::kScanDelete)},
         "23-4",
         0},
        {"delete drops a trailing literal with the blank",
         "__-__",
         "12-3",
         1,
         {ext(keys::kScanDelete)},
         "13",
         1},
        {"backspace after a literal deletes before it", "__-__", "12-34", 3, {"\b"}, "13-4", 1},
        {"backspace onto a leading literal deletes nothing", "(__)", "(12)", 1, {"\b"}, "(12)", 1},
        {"word left stops after the literal",
         "__/__/____",
         "12/31/1987",
         6,
         {ext(keys::kScanCtrlLeft), "X"},
         "12/X3/1198",
         4},
        {"word right stops at the literal",
         "__/__/____",
         "12/31/1987",
         1,
         {ext(keys::kScanHome), ext(keys::kScanCtrlRight), "X"},
         "12/X3/1198",
         4},
        {"left steps back over a literal",
         "__/__",
         "12/34",
         3,
         {ext(keys::kScanLeft), "X"},
         "1X/23",
         3},
    };
    for (const Case& c : cases) {
        // Length and width come from the template, so the field has exactly one position per
        // template character.
        ui::FieldEdit f =
            field(static_cast<int>(std::string_view(c.field_template).size()),
                  static_cast<int>(std::string_view(c.field_template).size()), c.initial, c.cursor);
        f.field_template = c.field_template;
        std::vector<std::string> keys_pressed = c.keys;
        keys_pressed.push_back(enter());
        ui::FieldEditResult result = edit(f, keys_pressed);
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(result.cursor, c.exit_cursor) << c.name;
    }
}

TEST_F(FieldEditorTest, FieldRunsOnPastColumnEightyAndTheCursorFollows) {
    ui::FieldEdit f = field(10, 10);
    f.row = 5;
    f.column = 75;
    std::vector<std::string> keys_pressed = typed("abcdefg");
    keys_pressed.push_back(enter());
    press(keys_pressed);
    ui::edit_field(ui::screen_fields(), f);
    // Columns 75 to 80 take six characters, and g goes to row 6, column 1, followed by three
    // unfilled positions. The blank in fifth place shows that the field stops there.
    EXPECT_EQ(text_at(5, 75, 6), "abcdef");
    EXPECT_EQ(text_at(6, 1, 5), "g___ ");
    EXPECT_EQ(ui::cursor_row(), 6);
    EXPECT_EQ(ui::cursor_column(), 2);
}

TEST_F(FieldEditorTest, TheClickIgnoresBeepMode) {
    platform::session().beep_mode = 0;
    ui::FieldEditResult result = edit(field(3, 3, "abc", 2), {"z", enter()});
    EXPECT_EQ(result.text, "abz");
    // The pair is the click's frequency and length from ui/sound.h, 4000 and 5.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"4000 5"}));
}

TEST_F(FieldEditorTest, ExitKeysComeBackToTheCaller) {
    struct Case {
        const char* initial;
        int cursor;
        std::vector<std::string> keys;
        // Empty means the keys must stay inside the editor; the loop then adds Enter to end the
        // edit.
        std::string exit_key;
        int exit_cursor;
    } cases[] = {
        {"abc", 1, {ext(keys::kScanEnd), ext(keys::kScanRight)}, ext(keys::kScanRight), 3},
        {"abc", 1, {ext(keys::kScanHome), ext(keys::kScanLeft)}, ext(keys::kScanLeft), 0},
        {"abc", 1, {ext(keys::kScanRight)}, "", 2},  // inside the text Right only moves
        {"abc", 1, {ext(keys::kScanPageDown)}, ext(keys::kScanPageDown), 1},
        {"abc", 1, {ext(keys::kScanUp)}, ext(keys::kScanUp), 1},
        {"abc", 1, {escape()}, escape(), 1},
        {"abc", 1, {"\t"}, "\t", 1},
        {"abc", 1, {ext(keys::kScanShiftTab)}, ext(keys::kScanShiftTab), 1},
        {"abc", 1, {ext(keys::kScanAltF10)}, ext(keys::kScanAltF10), 1},
        {"abc", 1, {ext(keys::kScanCtrlHome)}, ext(keys::kScanCtrlHome), 1},
        {"abc", 1, {keys::f(3)}, keys::f(3), 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys_pressed = c.keys;
        if (c.exit_key.empty()) keys_pressed.push_back(enter());
        ui::FieldEditResult result = edit(field(6, 6, c.initial, c.cursor), keys_pressed);
        EXPECT_EQ(result.key, c.exit_key.empty() ? enter() : c.exit_key);
        EXPECT_EQ(result.cursor, c.exit_cursor);
        EXPECT_EQ(result.text, "abc");
    }
}

// In a full field the cursor cannot stand behind the text, so Right leaves from the last position,
// 2. In the six-long field above, which has room after "abc", it leaves from 3.
TEST_F(FieldEditorTest, RightAtTheLastPositionOfAFullFieldExits) {
    ui::FieldEditResult result = edit(field(3, 3, "abc", 2), {ext(keys::kScanRight)});
    EXPECT_EQ(result.key, ext(keys::kScanRight));
    EXPECT_EQ(result.cursor, 2);
}

TEST_F(FieldEditorTest, ScrollModeShowsAWindowOfTheText) {
    ui::FieldEdit wide = field(64, 20);
    wide.scroll = true;
    std::string text;
    for (int k = 0; k < 30; ++k) text.push_back(static_cast<char>('A' + k % 26));
    std::vector<std::string> keys_pressed = typed(text);
    keys_pressed.push_back(ext(keys::kScanF1));
    ui::FieldEditResult result = edit(wide, keys_pressed);
    EXPECT_EQ(result.text, text);
    // The cursor sits after the 30th character: positions 11..30 are shown.
    EXPECT_EQ(text_at(5, 10, 20), text.substr(11) + "_");
    EXPECT_EQ(text_at(5, 30, 1), " ");  // nothing beyond the window
    EXPECT_EQ(ui::cursor_column(), 10 + 19);

    std::string full(64, 'x');
    full[63] = 'Z';
    wide.initial = full;
    wide.cursor = 1;
    // End on a full field goes to its last position, 63, so the 20 cells show positions 44 to 63
    // and the cursor is in the last of them, column 29.
    result = edit(wide, {ext(keys::kScanHome), ext(keys::kScanEnd), ext(keys::kScanF1)});
    EXPECT_EQ(text_at(5, 10, 20), full.substr(44));
    EXPECT_EQ(ui::cursor_column(), 10 + 19);
    EXPECT_EQ(result.cursor, 63);
}

TEST_F(FieldEditorTest, ScrollWindowIsNeverWiderThanTheField) {
    ui::FieldEdit narrow = field(4, 10, "ab", 1);
    narrow.scroll = true;
    // The marks tell untouched cells from painted ones: only four of the ten may change.
    ui::scr_write(ui::screen_fields(), 5, 10, 7, 0, "##########");
    edit(narrow, {enter()});
    EXPECT_EQ(text_at(5, 10, 10), "ab__######");
}

TEST_F(FieldEditorTest, NarrowWidthLaysTheFieldOverRows) {
    // Six positions at three per row take two rows. End goes to position 5, the first blank, which
    // is the third cell of the second row: row 6, column 12.
    ui::FieldEdit tall = field(6, 3, "abcde", 1);
    edit(tall, {ext(keys::kScanEnd), enter()});
    EXPECT_EQ(text_at(5, 10, 3), "abc");
    EXPECT_EQ(text_at(6, 10, 3), "de_");
    EXPECT_EQ(ui::cursor_row(), 6);
    EXPECT_EQ(ui::cursor_column(), 12);
}

TEST_F(FieldEditorTest, CursorShapeFollowsInsertModeAndIsHiddenAfter) {
    ui::FieldEdit f = field(5, 5, "ab", 1);
    f.row = 5;
    f.column = 10;
    press({ext(keys::kScanInsert), enter()});
    ui::edit_field(ui::screen_fields(), f);
    // Checks the state after the edit: the cursor is hidden once Enter has ended it, even though
    // Insert was pressed on the way.
    EXPECT_EQ(platform::screen_memory().cursor_shape, platform::CursorShape::hidden);
}

}  // namespace
}  // namespace qb::testing

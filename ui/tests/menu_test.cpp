/*
 * Checks how run_menu turns queued keys into a choice, a bar position and screen colours. Each
 * test builds a MenuSpec, queues its keys with press, and only then calls run_menu, which reads
 * until a key ends the menu; the last queued key is therefore an ending one. In the results,
 * selection counts items from 0 and choice_number from 1, with 0 when no item was chosen. The
 * flags in the spec decide which keys end the menu, where items stand and whether an answer can be
 * typed.
 */
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tests/toolkit_fixture.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

// The helpers return a fresh spec each time because run_menu writes the final bar position back
// into the spec it is given. Reusing one would carry state from run to run.
class MenuTest : public ToolkitTest {
  protected:
    // Three letter items at rows 8-10, column 10, as the caller draws them.
    ui::MenuSpec letter_menu() {
        // The order of letters, help lines and labels must agree, since one index serves all
        // three: index 1 is B, "Browse records" and "Browse". The bar width of 6 covers the
        // longest label.
        ui::MenuSpec spec;
        spec.first_row = 8;
        spec.first_column = 10;
        spec.items_per_column = 3;
        spec.item_count = 3;
        spec.letters = "VBQ";
        spec.bar_width = 6;
        spec.flags = ui::kMenuLetters | ui::kMenuBarWidth;
        spec.help_lines = {"View records", "Browse records", "Leave"};
        const char* labels[] = {"View", "Browse", "Quit"};
        for (int k = 0; k < 3; ++k) {
            ui::scr_write_initial(ui::screen_fields(), 8 + k, 10, 7, 0, 15, 0, labels[k]);
        }
        return spec;
    }

    // Five numbered items in two columns of three: rows 5-7 at columns 10 and 40.
    static ui::MenuSpec numbered_menu(std::uint16_t flags) {
        // Item k stands at row 5 + k % 3 and column 10 + 30 * (k / 3), so item 4 is at row 6,
        // column 40. No labels are drawn, as the tests using it look at results, colours and typed
        // answers.
        ui::MenuSpec spec;
        spec.first_row = 5;
        spec.first_column = 10;
        spec.column_step = 30;
        spec.items_per_column = 3;
        spec.item_count = 5;
        spec.flags = flags;
        return spec;
    }

    // The bar is recognised by colour alone: this is the attribute a cell has while the bar lies
    // on it.
    std::uint8_t bar() { return attr_of(ColourPair{0, kBarColour}); }
};

// The choice is the letter as written in the spec, while the key is returned as typed: "b" gives
// choice "B" and key "b". The second item has choice_number 2 but selection 1.
TEST_F(MenuTest, LetterMenuChoosesByLetterInEitherCase) {
    for (const char* key : {"b", "B"}) {
        ui::MenuSpec spec = letter_menu();
        press({"x", key});  // x is no selection letter: ignored
        ui::MenuResult result = run_menu(spec);
        EXPECT_EQ(result.choice, "B") << key;
        EXPECT_EQ(result.choice_number, 2);
        EXPECT_EQ(result.selection, 1);
        EXPECT_EQ(spec.selection, 1);
        EXPECT_EQ(result.key, key);
    }
}

// Moving the bar has to repaint two items. A width of 6 from column 10 ends at column 15, and the
// item left behind must get back both its highlighted initial and its normal text.
TEST_F(MenuTest, LetterMenuMovesTheBarAndShowsTheHelpLine) {
    ui::MenuSpec spec = letter_menu();
    press({ext(keys::kScanDown), escape()});
    ui::MenuResult result = run_menu(spec);
    EXPECT_TRUE(result.choice.empty());
    EXPECT_EQ(result.selection, 1);
    EXPECT_EQ(attr_at(9, 10), bar());
    EXPECT_EQ(attr_at(9, 15), bar());
    EXPECT_EQ(attr_at(8, 10), attr_of(kScreenHighlight));  // "V" again its highlighted initial
    EXPECT_EQ(attr_at(8, 11), attr_of(kScreenNormal));
    EXPECT_EQ(row_text(24).substr(0, 14), "Browse records");
    EXPECT_EQ(attr_at(24, 1), attr_of(ColourPair{kValueColour, kScreenNormal.background}));
}

// Enter and F10 choose the item under the bar, as its letter would; the five-step key (Tab on a
// terminal) moves five steps, clamped to the last item and wrapping from there to the first.
TEST_F(MenuTest, EnterAndF10ChooseTheBarredItemInALetterMenu) {
    // Read from the session because the key is configurable; a fixed code here would fail under
    // another key assignment.
    const std::string five = platform::session().keys.five_forward.str();
    struct Case {
        std::vector<std::string> keys;
        const char* choice;
        int number;
    } cases[] = {
        {{enter()}, "V", 1},
        {{ext(keys::kScanDown), keys::f(10)}, "B", 2},
        {{ext(keys::kScanDown), ext(keys::kScanDown), enter()}, "Q", 3},
        {{five, enter()}, "Q", 3},
        {{five, five, enter()}, "V", 1},
        {{"x", "q"}, "Q", 3},  // letters still choose at once
    };
    for (const Case& c : cases) {
        ui::MenuSpec spec = letter_menu();
        // In a letter menu F10 still chooses under this flag. In a numbered menu the same flag
        // makes F10 end with an empty choice, as FunctionAndPageKeysEndWithFlagOne expects.
        spec.flags |= ui::kMenuFunctionKeysEnd;
        press(c.keys);
        ui::MenuResult result = run_menu(spec);
        EXPECT_EQ(result.choice, c.choice) << c.keys.size();
        EXPECT_EQ(result.choice_number, c.number);
        EXPECT_EQ(result.selection, c.number - 1);
    }
}

// Both 2 and b are skipped, so Enter takes the first item. A numbered choice is two characters
// wide, which is why item 1 comes back as " 1" with a leading space.
TEST_F(MenuTest, DigitsAreNoInputWithoutTheLetterFlag) {
    ui::MenuSpec spec = numbered_menu(0);
    press({"2", "b", enter()});
    ui::MenuResult result = run_menu(spec);
    EXPECT_EQ(result.choice, " 1");
    EXPECT_EQ(result.choice_number, 1);
}

TEST_F(MenuTest, NavigationWrapsAndStepsByFive) {
    // With five items the last index is 4. A five-step move from 1 would reach 6 and is held at 4;
    // only a further step from 4 wraps to 0. Backwards it mirrors this: 3 stops at 0, and 0 wraps
    // to 4. Space acts like Down.
    struct Case {
        int start;
        std::vector<std::string> moves;
        int selection;
    } cases[] = {
        {0, {ext(keys::kScanUp)}, 4},
        {4, {ext(keys::kScanDown)}, 0},
        {4, {" "}, 0},
        {1, {ext(keys::kScanCtrlPageDown)}, 4},
        {4, {ext(keys::kScanCtrlPageDown)}, 0},
        {3, {ext(keys::kScanCtrlPageUp)}, 0},
        {0, {ext(keys::kScanCtrlPageUp)}, 4},
        {2, {ext(keys::kScanEnd), ext(keys::kScanHome)}, 0},
        {1, {ext(keys::kScanRight)}, 1},  // no column movement without flag 2
    };
    for (const Case& c : cases) {
        // The keep-selection flag makes the menu start at spec.selection, which lets each case
        // choose its starting item.
        ui::MenuSpec spec = numbered_menu(ui::kMenuKeepSelection);
        spec.selection = c.start;
        std::vector<std::string> keys_pressed = c.moves;
        keys_pressed.push_back(enter());
        press(keys_pressed);
        ui::MenuResult result = run_menu(spec);
        EXPECT_EQ(result.selection, c.selection) << "from " << c.start;
        EXPECT_EQ(result.choice, " " + std::to_string(c.selection + 1));
    }
}

TEST_F(MenuTest, TwoColumnsMoveBySameRowOnlyWhereAnItemIs) {
    // Columns are three items apart, so Right adds 3 and Left subtracts 3: 1 goes to 4 and back.
    // From 2 the target would be 5, past the last index 4, so the bar stays where it is.
    struct Case {
        int start;
        std::string key;
        int selection;
    } cases[] = {
        {1, ext(keys::kScanRight), 4},
        {2, ext(keys::kScanRight), 2},  // column 2 has no third row
        {4, ext(keys::kScanRight), 4},
        {4, ext(keys::kScanLeft), 1},
        {0, ext(keys::kScanLeft), 0},
        {4, ext(keys::kScanCtrlLeft), 1},   // jump to the first column
        {0, ext(keys::kScanCtrlRight), 3},  // jump to the last column with that row
        {2, ext(keys::kScanCtrlRight), 2},
    };
    for (const Case& c : cases) {
        ui::MenuSpec spec = numbered_menu(ui::kMenuColumns | ui::kMenuKeepSelection);
        spec.selection = c.start;
        press({c.key, escape()});
        // Escape chooses nothing but still reports where the bar stood, so moves can be checked
        // without making a choice.
        EXPECT_EQ(ui::run_menu(spec).selection, c.selection) << "from " << c.start;
    }
}

TEST_F(MenuTest, RowListColumnsMoveToTheFirstItemNotAboveTheRow) {
    struct Case {
        int start;
        std::string key;
        int selection;
    } cases[] = {
        {1, ext(keys::kScanRight), 4},  // row 9 -> first row not above it: 10
        {2, ext(keys::kScanRight), 4},  // row 12 -> none below: the column's last item
        {0, ext(keys::kScanRight), 3},    {4, ext(keys::kScanLeft), 2},  // row 10 -> row 12
        {3, ext(keys::kScanCtrlLeft), 0},  // jump keys act as Left/Right
    };
    for (const Case& c : cases) {
        ui::MenuSpec spec =
            numbered_menu(ui::kMenuColumns | ui::kMenuRowList | ui::kMenuKeepSelection);
        // One byte per item gives its screen row: 8, 9 and 12 for the first column, 8 and 10 for
        // the second. Going left from item 4 in row 10 skips rows 8 and 9 and lands on item 2 in
        // row 12.
        spec.row_list = "\x08\x09\x0C\x08\x0A";
        spec.selection = c.start;
        press({c.key, escape()});
        ui::MenuResult result = run_menu(spec);
        EXPECT_EQ(result.selection, c.selection) << "from " << c.start;
    }
    // Checks the drawing as well as the index: item 2 is painted in row 12 from the list, not in
    // row 7 as first_row would give.
    ui::MenuSpec spec = numbered_menu(ui::kMenuColumns | ui::kMenuRowList | ui::kMenuKeepSelection);
    spec.row_list = "\x08\x09\x0C\x08\x0A";
    spec.selection = 2;
    press({escape()});
    ui::run_menu(spec);
    EXPECT_EQ(attr_at(12, 10), bar());
}

TEST_F(MenuTest, RowListPutsEveryItemAfterTheFirstColumnInTheSecond) {
    // Three items in the first column, four in the second (the main menu has 8 and 9).
    auto spec_from = [](int selection) {
        ui::MenuSpec spec =
            numbered_menu(ui::kMenuColumns | ui::kMenuRowList | ui::kMenuKeepSelection);
        // Seven items with three per column would put item 6 in a third column by plain division.
        // With a row list, items 3 to 6 all belong to the second column, so item 6 is expected at
        // column 40.
        spec.item_count = 7;
        spec.row_list = "\x08\x09\x0C\x08\x09\x0A\x0C";
        spec.selection = selection;
        return spec;
    };
    // The bar's place is compared along with the index, because the index could be right while the
    // bar is painted in the wrong column.
    struct Case {
        int start;
        std::vector<std::string> keys;
        int selection;
        int bar_row;
        int bar_column;
    } cases[] = {
        {6, {}, 6, 12, 40},
        {2, {ext(keys::kScanRight)}, 6, 12, 40},
        {6, {ext(keys::kScanLeft)}, 2, 12, 10},
        {6, {ext(keys::kScanRight)}, 6, 12, 40},  // no third column
        {1, {ext(keys::kScanCtrlRight)}, 4, 9, 40},
    };
    for (const Case& c : cases) {
        ui::MenuSpec spec = spec_from(c.start);
        std::vector<std::string> keys_pressed = c.keys;
        keys_pressed.push_back(escape());
        press(keys_pressed);
        ui::MenuResult result = run_menu(spec);
        EXPECT_EQ(result.selection, c.selection) << "from " << c.start;
        EXPECT_EQ(attr_at(c.bar_row, c.bar_column), bar()) << "from " << c.start;
        // Wipes the screen between cases. The first two expect the bar in the same cell, so a bar
        // left from the first could let the second pass wrongly.
        ui::scr_fill(ui::screen_fields(), 1, 1, 7, 0, 80 * 25);
    }
}

TEST_F(MenuTest, FreeAnswerReturnsTheTypedLetter) {
    ui::MenuSpec spec =
        numbered_menu(ui::kMenuFreeAnswer | ui::kMenuInputPosition | ui::kMenuKeepPrompt);
    spec.input_row = 20;
    spec.input_column = 5;
    spec.prompt = "Choice: ";
    // Keys from successive press calls queue up: c is typed first and Enter then confirms it. If
    // the second call replaced the first, the choice would be " 1".
    press({"c"});
    press({enter()});
    ui::MenuResult result = run_menu(spec);
    EXPECT_EQ(result.choice, "C");
    // A typed letter is no item number, so the number stays 0 although the choice is filled.
    EXPECT_EQ(result.choice_number, 0);
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // \xDD escape. The prompt fills columns 5 to 12, the marker stands at 13 and the answer at 14.
    EXPECT_EQ(text_at(20, 5, 10),
              "Choice: \xDD"
              "C");
    EXPECT_EQ(attr_at(20, 13), bar());
}

TEST_F(MenuTest, TypedAnswerKeys) {
    // The answer holds one character. Once c is typed, a second letter or a navigation key only
    // clears it: x is not taken in its place, and Down leaves the bar on item 0. Enter on an empty
    // answer then falls back to the item under the bar.
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string choice;
        int choice_number;
        int selection;
    } cases[] = {
        {"backspace empties, Enter takes the item", {"c", "\b", enter()}, " 1", 1, 0},
        {"127 clears", {"c", "\x7F", enter()}, " 1", 1, 0},
        {"another letter clears", {"c", "x", enter()}, " 1", 1, 0},
        {"a navigation key only clears", {"c", ext(keys::kScanDown), enter()}, " 1", 1, 0},
        {"no digit past the answer length", {"c", "5", enter()}, "C", 0, 0},
        {"escape gives no choice", {"c", escape()}, "", 0, 0},
        {"F2 ends before the answer", {"c", keys::f(2)}, "", 0, 0},
        {"a letter after moving", {ext(keys::kScanDown), "d", enter()}, "D", 0, 1},
    };
    for (const Case& c : cases) {
        ui::MenuSpec spec = numbered_menu(ui::kMenuFreeAnswer | ui::kMenuFunctionKeysEnd);
        press(c.keys);
        ui::MenuResult result = run_menu(spec);
        EXPECT_EQ(result.choice, c.choice) << c.name;
        EXPECT_EQ(result.choice_number, c.choice_number) << c.name;
        EXPECT_EQ(result.selection, c.selection) << c.name;
        // The key that ended the menu is returned even when there is no choice, so a caller can
        // tell Escape from F2.
        EXPECT_EQ(result.key, c.keys.back()) << c.name;
    }
    // No input position is set here, so the marker appears at row 21, column 25, with the answer
    // cell beside it. That cell keeps the bar colour even when emptied.
    ui::MenuSpec spec = numbered_menu(ui::kMenuFreeAnswer);
    press({"c", "\b", escape()});
    ui::run_menu(spec);
    EXPECT_EQ(text_at(21, 25, 2), "\xDD ");  // the marker stays, the answer is gone
    EXPECT_EQ(attr_at(21, 26), bar());
}

TEST_F(MenuTest, LetterMenuEndsOnPageKeysWithFlagOne) {
    ui::MenuSpec spec = letter_menu();
    spec.flags |= ui::kMenuFunctionKeysEnd;
    press({ext(keys::kScanPageDown)});
    ui::MenuResult result = run_menu(spec);
    EXPECT_TRUE(result.choice.empty());
    EXPECT_EQ(result.key, ext(keys::kScanPageDown));
    // The spec is rebuilt to drop the flag. PgDn is then passed over and v makes the choice.
    spec = letter_menu();  // without flag 1 the page keys are ignored
    press({ext(keys::kScanPageDown), "v"});
    EXPECT_EQ(ui::run_menu(spec).choice, "V");
}

// An answer field doesn't get in the way of the bar: Down and Enter give " 2" as in a plain menu.
// A letter typed but not confirmed is lost on Escape.
TEST_F(MenuTest, FreeAnswerEnterWithoutTypingChoosesTheItemAndEscapeClearsNothing) {
    ui::MenuSpec spec = numbered_menu(ui::kMenuFreeAnswer);
    press({ext(keys::kScanDown), enter()});
    ui::MenuResult result = run_menu(spec);
    EXPECT_EQ(result.choice, " 2");
    EXPECT_EQ(result.choice_number, 2);
    spec = numbered_menu(ui::kMenuFreeAnswer);
    press({"x", escape()});
    result = ui::run_menu(spec);
    EXPECT_TRUE(result.choice.empty());
    EXPECT_EQ(result.choice_number, 0);
}

// A key that ends the menu this way gives no choice, yet selection still holds 2, so a caller can
// act on the key and know the current item.
TEST_F(MenuTest, FunctionAndPageKeysEndWithFlagOne) {
    for (const std::string& key :
         {keys::f(1), keys::f(5), keys::f(10), ext(keys::kScanPageUp), ext(keys::kScanPageDown)}) {
        ui::MenuSpec spec = numbered_menu(ui::kMenuFunctionKeysEnd | ui::kMenuKeepSelection);
        spec.selection = 2;
        press({key});
        ui::MenuResult result = run_menu(spec);
        EXPECT_TRUE(result.choice.empty());
        EXPECT_EQ(result.choice_number, 0);
        EXPECT_EQ(result.key, key);
        EXPECT_EQ(result.selection, 2);
    }
    ui::MenuSpec spec = numbered_menu(0);  // without flag 1 they are ignored
    press({keys::f(5), ext(keys::kScanPageDown), enter()});
    EXPECT_EQ(ui::run_menu(spec).choice_number, 1);
}

// The 5 is ignored and the m ends the menu. The letter comes back only as the key, with choice
// left empty, because it names no item.
TEST_F(MenuTest, FlagOneTwentyEightEndsOnAnyLetter) {
    ui::MenuSpec spec = numbered_menu(ui::kMenuLetterEnds);
    press({"5", "m"});
    ui::MenuResult result = run_menu(spec);
    EXPECT_TRUE(result.choice.empty());
    EXPECT_EQ(result.choice_number, 0);
    EXPECT_EQ(result.key, "m");
}

TEST_F(MenuTest, HelpLineFollowsHelpModeAndFlagSixtyFour) {
    ui::MenuSpec spec = numbered_menu(ui::kMenuLetterEnds);
    spec.help_lines = {"first", "second", "third", "fourth", "fifth"};
    // Written beforehand so that the clearing of row 25 can be seen; on a blank row the later
    // check would prove nothing.
    ui::scr_write(ui::screen_fields(), 25, 1, 7, 0, "legend");
    press({escape()});
    ui::run_menu(spec);
    EXPECT_EQ(text_at(24, 1, 5), "first");
    EXPECT_EQ(text_at(25, 1, 6), "      ");  // flag 128 clears row 25 too
    // Removes the help text of the first run. Otherwise "first" would still be in row 24 and the
    // no-help-line check would fail.
    ui::scr_fill(ui::screen_fields(), 24, 1, 7, 0, 80);
    spec = numbered_menu(ui::kMenuNoHelpLine);
    spec.help_lines = {"first"};
    press({escape()});
    run_menu(spec);
    EXPECT_EQ(text_at(24, 1, 5), "     ");
}

// The bar starts at column 1, so finding it at column 4 but not at column 5 fixes its width at
// four cells for a ten-item menu.
TEST_F(MenuTest, WithoutAnExplicitWidthTheBarGrowsWithTenItems) {
    ui::MenuSpec spec;
    spec.first_row = 3;
    spec.first_column = 1;
    spec.item_count = 10;
    press({escape()});
    ui::run_menu(spec);
    EXPECT_EQ(attr_at(3, 4), bar());
    EXPECT_NE(attr_at(3, 5), bar());
}

}  // namespace
}  // namespace qb::testing

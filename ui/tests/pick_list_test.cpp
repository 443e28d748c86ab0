/*
 * Checks pick_from_list, which shows lines in a framed window, moves a bar over them by queued
 * keys and returns the chosen line's number. Numbers count from 1, so 0 is free to mean that
 * nothing was chosen. Keys must be queued with press before the call, and fitted_window is tested
 * on its own for windows that do not fit the screen.
 */
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "ui/main_menu_key.h"
#include "ui/pick_list.h"
#include "ui/tests/toolkit_fixture.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

class PickListTest : public ToolkitTest {
  protected:
    // The text of each line carries its own number, so what a row shows can be compared directly
    // with the number returned.
    static std::vector<std::string> numbered(int count) {
        std::vector<std::string> lines;
        for (int k = 1; k <= count; ++k) lines.push_back("line " + std::to_string(k));
        return lines;
    }
    // A box of four visible lines at rows 2-7, columns 5-16.
    static ui::PickWindow small_window() { return ui::PickWindow{2, 5, 6, 12, 10, 1}; }
};

// The frame takes two of the six rows and two of the twelve columns, leaving four lines of ten
// characters. With three lines in the list, row 6 stays blank but keeps its sides.
TEST_F(PickListTest, BoxHasDoubleTopAndBottomAndSingleSides) {
    press({escape()});
    EXPECT_EQ(ui::pick_from_list(numbered(3), small_window()), 0);
    EXPECT_EQ(text_at(2, 5, 12), "\xD5" + std::string(10, '\xCD') + "\xB8");
    EXPECT_EQ(text_at(7, 5, 12), "\xD4" + std::string(10, '\xCD') + "\xBE");
    EXPECT_EQ(text_at(3, 5, 12), "\xB3line 1    \xB3");
    EXPECT_EQ(text_at(6, 5, 12), "\xB3          \xB3");
    EXPECT_EQ(attr_at(3, 6), attr_of(ColourPair{0, kBarColour}));
    EXPECT_EQ(attr_at(4, 6), attr_of(kScreenNormal));
}

TEST_F(PickListTest, KeysMoveTheCurrentLine) {
    // A page is the four visible lines: PgDn goes from 1 to 5, then 9, and a third one stops at 10
    // instead of 13. From the end, PgUp goes from 10 to 6. Space moves down, and F10 chooses like
    // Enter.
    struct Case {
        std::vector<std::string> keys;
        int chosen;
    } cases[] = {
        {{enter()}, 1},
        {{ext(keys::kScanDown), " ", keys::f(10)}, 3},
        {{ext(keys::kScanUp), enter()}, 1},  // no wrap at the top
        {{ext(keys::kScanPageDown), enter()}, 5},
        {{ext(keys::kScanPageDown), ext(keys::kScanPageDown), ext(keys::kScanPageDown), enter()},
         10},
        {{ext(keys::kScanEnd), ext(keys::kScanPageUp), enter()}, 6},
        {{ext(keys::kScanEnd), ext(keys::kScanCtrlPageUp), ext(keys::kScanHome),
          ext(keys::kScanCtrlPageDown), enter()},
         2},
        {{"x", ext(keys::kScanF1), enter()}, 1},  // other keys are ignored
    };
    for (const Case& c : cases) {
        press(c.keys);
        EXPECT_EQ(ui::pick_from_list(numbered(10), small_window()), c.chosen);
    }
}

// The ways out: Esc chooses nothing, the main-menu key leaves for the main menu, also after the
// bar has moved.
struct LeftForMainMenu {};

TEST_F(PickListTest, EscChoosesNothingAndTheMainMenuKeyLeaves) {
    press({ext(keys::kScanDown), escape()});
    EXPECT_EQ(ui::pick_from_list(numbered(10), small_window()), 0);
    ui::set_main_menu_return([] { throw LeftForMainMenu{}; });
    press({ext(keys::kScanDown), main_menu_key()});
    EXPECT_THROW(ui::pick_from_list(numbered(10), small_window()), LeftForMainMenu);
    // EXPECT_THROW catches the exception, so this line is reached and the throwing hook does not
    // outlive the test.
    ui::set_main_menu_return(nullptr);
}

TEST_F(PickListTest, WindowScrollsOverTheCurrentLine) {
    press({ext(keys::kScanEnd), escape()});
    ui::pick_from_list(numbered(10), small_window());
    EXPECT_EQ(text_at(3, 6, 10), "line 7    ");
    EXPECT_EQ(text_at(6, 6, 10), "line 10   ");
    EXPECT_EQ(attr_at(6, 6), attr_of(ColourPair{0, kBarColour}));
}

TEST_F(PickListTest, WindowsOffTheScreenFallBack) {
    // In turn: rows 20 to 29 run past row 25, columns 75 to 86 run past column 80, row 0 lies
    // above the screen, and a height of 2 leaves no line inside the frame. Each is replaced by the
    // whole default window, not trimmed.
    for (ui::PickWindow bad :
         {ui::PickWindow{20, 5, 10, 12, 10, 1}, ui::PickWindow{2, 75, 5, 12, 10, 1},
          ui::PickWindow{0, 5, 5, 12, 10, 1}, ui::PickWindow{2, 5, 2, 12, 10, 1}}) {
        ui::PickWindow fitted = fitted_window(bad);
        EXPECT_EQ(fitted.top_row, 3);
        EXPECT_EQ(fitted.left_column, 30);
        EXPECT_EQ(fitted.height, 15);
        EXPECT_EQ(fitted.width, 20);
    }
    ui::PickWindow good = small_window();
    EXPECT_EQ(ui::fitted_window(good).top_row, good.top_row);
    // No key is queued, so an empty list has to return 0 without waiting.
    EXPECT_EQ(ui::pick_from_list({}, good), 0);
}

}  // namespace
}  // namespace qb::testing

/*
 * Runs the key-driven prompts on a queued list of keys and checks what they return, what they
 * leave on the screen and which sounds they make. The keys are queued before the call, because the
 * code under test takes them from that queue. The fixture's teardown reports keys left unread, so
 * a prompt that ends too early fails its test as well.
 */
#include <gtest/gtest.h>

#include "platform/console/keyboard.h"
#include "platform/key_codes.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/main_menu_key.h"
#include "ui/prompts.h"
#include "ui/tests/toolkit_fixture.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

using PromptTest = ToolkitTest;

TEST_F(PromptTest, PressEnterIgnoresOtherKeysAndTellsEnterFromEscape) {
    ui::locate(25, 1);
    // The letter and the Up arrow are passed over; the Enter behind them ends the wait.
    press({"x", ext(keys::kScanUp), enter()});
    EXPECT_EQ(ui::press_enter(), ui::PromptEnd::enter);
    EXPECT_EQ(text_at(25, 1, 23), "Press Enter to Continue");
    EXPECT_EQ(attr_at(25, 1), attr_of(kScreenHighlight));
    press({keys::f(10)});
    EXPECT_EQ(ui::press_enter(), ui::PromptEnd::enter);
    press({escape()});
    EXPECT_EQ(ui::press_enter(), ui::PromptEnd::escape);
}

struct LeftForMainMenu {};

// The message stands on row 24 while "Press Enter to Continue" waits on row 25 (seen as the
// main-menu key leaves from it); Enter and Esc leave both rows blank in screen normal.
TEST_F(PromptTest, AcknowledgedMessageIsClearedAfterEnterOrEsc) {
    ui::set_colour(kMessageNormal);
    ui::print_at(24, 1, "old text on the message line");
    // Throwing from the handler leaves the wait midway, so both rows can be examined before the
    // prompt blanks them.
    ui::set_main_menu_return([] { throw LeftForMainMenu{}; });
    press({"x", main_menu_key()});
    EXPECT_THROW(ui::acknowledge_message("Drive Error  ", ui::MessageKind::error), LeftForMainMenu);
    ui::set_main_menu_return(nullptr);
    EXPECT_EQ(row_text(24), "Drive Error" + std::string(69, ' '));
    EXPECT_EQ(attr_at(24, 1), attr_of(kMessageHighlight));
    // Column 20 was covered by the 28-character old text in message normal, so this shows that the
    // rest of the row was cleared in screen normal.
    EXPECT_EQ(attr_at(24, 20), attr_of(kScreenNormal));
    EXPECT_EQ(text_at(25, 1, 23), "Press Enter to Continue");
    for (const auto& [key, end] :
         {std::pair{enter(), ui::PromptEnd::enter}, std::pair{escape(), ui::PromptEnd::escape}}) {
        press({key});
        EXPECT_EQ(ui::acknowledge_message("Disk Full", ui::MessageKind::notice), end);
        EXPECT_EQ(row_text(24), std::string(80, ' '));
        EXPECT_EQ(row_text(25), std::string(80, ' '));
        EXPECT_EQ(attr_at(24, 1), attr_of(kScreenNormal));
        EXPECT_EQ(attr_at(25, 1), attr_of(kScreenNormal));
    }
}

TEST_F(PromptTest, YesNoAnswers) {
    // With an empty default, Enter and x are each refused with a beep before y is taken, hence two
    // beeps.
    struct Case {
        const char* default_answer;
        std::vector<std::string> keys;
        char answer;
        int beeps;
    } cases[] = {
        {"N", {enter()}, ui::kAnswerNo, 0},           {"Y", {keys::f(10)}, ui::kAnswerYes, 0},
        {"", {enter(), "x", "y"}, ui::kAnswerYes, 2}, {"N", {"q", "n"}, ui::kAnswerNo, 1},
        {"N", {escape()}, ui::kAnswerEscape, 0},
    };
    for (const Case& c : cases) {
        ui::clear_line(10);
        ui::locate(10, 5);
        press(c.keys);
        EXPECT_EQ(ui::ask_yes_no(c.default_answer), c.answer) << c.default_answer;
        EXPECT_EQ(sounds().size(), static_cast<std::size_t>(c.beeps));
        EXPECT_EQ(text_at(10, 5, 8), "[Y/N] : ");
        if (c.answer != ui::kAnswerEscape) {
            // The prompt fills columns 5 to 12, so the answer stands in column 13.
            EXPECT_EQ(text_at(10, 13, 1), std::string(1, c.answer));
        }
    }
}

TEST_F(PromptTest, TimedWaitReturnsAtOnceWhenAKeyIsWaiting) {
    press({"k"});
    ui::timed_wait(5);
    // The wait must leave the key in the queue for the next read.
    EXPECT_EQ(console::read_key(), "k");
}

TEST_F(PromptTest, FieldEntryGoesOnAfterLeftAndRightWithoutLosingTheText) {
    ui::locate(7, 3);
    // End moves behind abc for the d and Home moves back for the x; neither Right at the end nor
    // Left at the start ends the entry.
    press({ext(keys::kScanEnd), "d", ext(keys::kScanRight), ext(keys::kScanHome),
           ext(keys::kScanLeft), "x", ext(keys::kScanPageDown)});
    ui::FieldEntry entry = ui::enter_field(10, "abc");
    EXPECT_EQ(entry.text, "xabcd");
    EXPECT_EQ(entry.key, ext(keys::kScanPageDown));
    EXPECT_EQ(text_at(7, 3, 10), "xabcd_____");
}

TEST_F(PromptTest, RepeatingEntryBuzzesUntilEnterEscOrF10) {
    ui::locate(7, 3);
    // Page Down and F2 each cause a buzz and entry resumes with the a kept; F10 ends it.
    press({"a", ext(keys::kScanPageDown), "b", keys::f(2), keys::f(10)});
    ui::FieldEntry entry = ui::enter_field_until_done(5, "");
    EXPECT_EQ(entry.text, "ab");
    EXPECT_EQ(entry.key, keys::f(10));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"100 15", "100 15"}));
}

}  // namespace
}  // namespace qb::testing

/*
 * Follows the ways back to QXMAIN: with a loading screen, silently from any prompt, and through a
 * missing program file. Session fields and disk().present set the scene, queued keys answer the
 * prompts, and disk().started shows which names were tried in which order. A successful start ends
 * in ProgramStarted. When QXMAIN is missing, the retry loop ends only because the key queue runs
 * dry.
 */
#include <gtest/gtest.h>

#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "framework/tests/framework_fixture.h"
#include "platform/console/key_queue.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/main_menu_key.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace qb::testing {
namespace {

using MainMenuReturnTest = FrameworkTest;

// The two titles differ by a single blank before "M a i n", 33 characters against 34, so each is
// looked up at the column computed for its own length.
TEST_F(MainMenuReturnTest, LoadingScreenTitleDependsOnTheProgram) {
    struct Case {
        framework::LoadingTitle title;
        const char* text;
    } cases[] = {
        {framework::LoadingTitle::module, "L o a d i n g   M a i n   M e n u"},
        {framework::LoadingTitle::main_program, "L o a d i n g    M a i n   M e n u"},
    };
    for (const Case& c : cases) {
        disk().present = {"QXMAIN"};
        EXPECT_THROW(framework::return_to_main_menu(c.title), ProgramStarted);
        std::string title = c.text;
        // Screen columns count from 1 and string positions from 0, hence the minus one.
        EXPECT_EQ(
            row_text(1).substr(static_cast<std::size_t>(ui::title_column(title) - 1), title.size()),
            title);
        EXPECT_EQ(text_at(6, 1, 11), "Please Wait");
        EXPECT_EQ(row_text(23), std::string(80, static_cast<char>(205)));
    }
    EXPECT_GT(platform::session().low_far_paragraphs, 0);
}

// "R:QXMAIN" is not in present and fails with 53, then plain "QXMAIN" starts. The failed first try
// must leave no sound and no loading title on row 1.
TEST_F(MainMenuReturnTest, RamDriveWithoutQxmainFallsBackSilently) {
    platform::session().ram_drive = "R";
    disk().present = {"QXMAIN"};
    EXPECT_THROW(framework::restart_main_menu(), ProgramStarted);
    EXPECT_EQ(disk().started, (std::vector<std::string>{"R:QXMAIN", "QXMAIN"}));
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(row_text(1), std::string(80, ' '));
    // Two starts were tried, and at least two commits must have been counted by then.
    EXPECT_GE(disk().file_manager_commits, 2);
}

TEST_F(MainMenuReturnTest, MissingQxmainAsksForTheDiskAndRetriesWithoutTheRamDrive) {
    platform::session().ram_drive = "R";
    platform::session().program_drive = "A:";
    press({"x", enter()});
    // Nothing is present, so Enter leads to another failed start and another wait. With no keys
    // left that wait throws KeysExhausted, which is the expected end here.
    try {
        framework::restart_main_menu();
    } catch (const console::KeysExhausted&) {
    }
    EXPECT_EQ(disk().started, (std::vector<std::string>{"R:QXMAIN", "QXMAIN", "QXMAIN"}));
    EXPECT_EQ(text_at(6, 1, 38), "Please put PROGRAM DISK #1 in drive A:");
    EXPECT_EQ(attr_at(6, 1), attr_of(kMessageHighlight));
    EXPECT_EQ(text_at(8, 1, 23), "Press Enter to Continue");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"1000 30", "1000 30"}));
}

TEST_F(MainMenuReturnTest, MainMenuKeyLeavesEveryPrompt) {
    disk().present = {"QXMAIN"};
    press({main_menu_key()});
    EXPECT_THROW(ui::press_enter(), ProgramStarted);
    ui::MenuSpec spec;
    spec.item_count = 3;
    press({main_menu_key()});
    EXPECT_THROW(ui::run_menu(spec), ProgramStarted);
    spec.flags = ui::kMenuLetters;
    spec.letters = "ABC";
    press({main_menu_key()});
    EXPECT_THROW(ui::run_menu(spec), ProgramStarted);
    // The key must work in the middle of an entry as well, after a character has been typed.
    press({"a", main_menu_key()});
    EXPECT_THROW(ui::enter_field(5, ""), ProgramStarted);
    // One start for each of the four prompts: press_enter, the two menus and the field.
    EXPECT_EQ(disk().started.size(), 4u);
}

// A program that skipped its start-up call must not hand over with writes the file manager still
// holds, nor ignore the main-menu key: both stop the program and say why.
TEST_F(MainMenuReturnTest, AStepThatWasNeverInstalledStopsTheProgram) {
    disk().present = {"QXMAIN"};
    framework::set_file_manager_step(nullptr);
    // EXPECT_DEATH runs the call in a child process, so the test goes on afterwards and can check
    // the second missing step.
    EXPECT_DEATH(framework::start_program_file("QXMAIN"), "file manager step is missing");
    ui::set_main_menu_return(nullptr);
    EXPECT_DEATH(ui::leave_by_main_menu_key(), "no way out installed");
}

}  // namespace
}  // namespace qb::testing

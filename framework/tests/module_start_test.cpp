/*
 * Checks how start_module reaches a program file and what it does when the file is missing. A
 * missing file (53) brings up a notice where Enter tries again and Esc gives up; the result of Esc
 * depends on whether the session names a database. Another failure code goes to the error report,
 * which ends by starting QXMAIN.
 */
#include <gtest/gtest.h>

#include "framework/module_start.h"
#include "framework/tests/framework_fixture.h"
#include "platform/session.h"
#include "ui/draw.h"

namespace qb::testing {
namespace {

class ModuleStartTest : public FrameworkTest {
  protected:
    // Static so that leave, which has no object, can set it. It keeps its value between tests, so
    // a test must clear it before use.
    static bool left;
    static void leave() { left = true; }
};
bool ModuleStartTest::left = false;

// The leading blank of disk 4 is part of the name, and a number past the last disk gives an empty
// text.
TEST(ProgramDisks, NamesAsThePromptsShowThem) {
    EXPECT_EQ(framework::program_disk_name(1), "PROGRAM DISK #1");
    EXPECT_EQ(framework::program_disk_name(2), "PROGRAM DISK #2");
    EXPECT_EQ(framework::program_disk_name(3), "the DESIGN DISK");
    EXPECT_EQ(framework::program_disk_name(4), " the START DISK");
    EXPECT_EQ(framework::program_disk_name(5), "the UTILITY DISK");
    EXPECT_EQ(framework::program_disk_name(6), "");
}

TEST_F(ModuleStartTest, RamDriveCopyMissingStartsFromTheProgramDiskWithoutAMessage) {
    platform::session().ram_drive = "R";
    disk().present = {"QXVIEW"};
    EXPECT_THROW(framework::start_module("QXVIEW", 1), ProgramStarted);
    EXPECT_EQ(disk().started, (std::vector<std::string>{"R:QXVIEW", "QXVIEW"}));
    std::string title = " L o a d i n g";
    EXPECT_EQ(text_at(1, ui::title_column(title), static_cast<int>(title.size())), title);
    EXPECT_EQ(text_at(6, 1, 11), "Please Wait");
    EXPECT_EQ(attr_at(6, 1), attr_of(kScreenHighlight));
}

TEST_F(ModuleStartTest, MissingModuleNoticeWithADatabaseOpen) {
    platform::session().database.name = "CUSTOMER";
    platform::session().program_drive = "B:";
    // The "x" is passed over. Esc then returns back_to_main_menu because a database name is set.
    press({"x", escape()});
    EXPECT_EQ(framework::start_module("QXINDEX", 3), framework::ModuleStart::back_to_main_menu);
    EXPECT_EQ(text_at(6, 1, 46), "Module QXINDEX is NOT on current program disk.");
    EXPECT_EQ(attr_at(6, 1), attr_of(kMessageHighlight));
    EXPECT_EQ(text_at(8, 1, 49), "Place the DESIGN DISK in drive B: and press ENTER");
    EXPECT_EQ(text_at(9, 1, 32), "To return to Main Menu press Esc");
    EXPECT_EQ(attr_at(9, 30), attr_of(ColourPair{0, kKeyColour}));
}

TEST_F(ModuleStartTest, EnterRetriesAndEscWithoutADatabaseLeavesTheSystem) {
    left = false;
    // Enter causes the second "QXCOPY" start, which fails as well, and Esc answers the second
    // notice. With no database name set, the result is leave_system and the leave function is
    // called.
    press({enter(), escape()});
    EXPECT_EQ(framework::start_module("QXCOPY", 5, leave), framework::ModuleStart::leave_system);
    EXPECT_TRUE(left);
    EXPECT_EQ(disk().started, (std::vector<std::string>{"QXCOPY", "QXCOPY"}));
    EXPECT_EQ(text_at(9, 1, 26), "To return to DOS press Esc");
}

TEST_F(ModuleStartTest, AnyOtherFailureIsAnInternalError) {
    // 57 is not the file-not-found code, so QXSEARCH is tried just once and no disk is asked for.
    // The Enter below answers the error report.
    disk().missing_error = 57;
    disk().present = {"QXMAIN"};
    press({enter()});
    EXPECT_THROW(framework::start_module("QXSEARCH", 1), ProgramStarted);
    EXPECT_EQ(text_at(24, 1, 19), "Disk/Printer Error ");
    EXPECT_EQ(disk().started, (std::vector<std::string>{"QXSEARCH", "QXMAIN"}));
}

}  // namespace
}  // namespace qb::testing

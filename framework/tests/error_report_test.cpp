#include <gtest/gtest.h>

#include "framework/error_report.h"
#include "framework/tests/framework_fixture.h"
#include "platform/dos_errors.h"
#include "platform/session.h"

namespace qb::testing {
namespace {

using ErrorReportTest = FrameworkTest;

TEST(ErrorMessage, ConditionsThatShareAMessage) {
    struct Case {
        int code;
        const char* message;
    } cases[] = {
        {7, "Memory Full"},           {14, "Memory Full"},
        {24, "Disk/Printer Error"},   {25, "Disk/Printer Error"},
        {57, "Disk/Printer Error"},   {71, "Disk/Printer Error"},
        {27, "Out of Paper"},         {61, "Disk Full"},
        {62, "Incompatible File"},    {67, "Disk Directory Full"},
        {70, "Disk write-protected"}, {72, "Disk media error"},
        {75, "Path error "},          {76, "Path error "},
        {6, "Number too big"},        {52, "Bad file name"},
        {53, "File not found"},       {58, "File already exists"},
        {63, "Incompatible File"},
    };
    // The line number 10 must not show up in these texts; only the internal error line carries it.
    for (const Case& c : cases)
        EXPECT_EQ(framework::error_message(c.code, 10), c.message) << c.code;
}

// A number that is not negative gets a blank where the minus sign would stand, and one blank
// follows it: 5 becomes " 5 " and -2 becomes "-2 ".
TEST(ErrorMessage, InternalErrorLineWritesEachNumberWithItsSignPosition) {
    EXPECT_EQ(framework::error_message(5, 120), "Internal Error:  5   [in line:  120 ]");
    EXPECT_EQ(framework::error_message(99, 0), "Internal Error:  99   [in line:  0 ]");
    EXPECT_EQ(framework::error_message(-2, 7), "Internal Error: -2   [in line:  7 ]");
}

TEST_F(ErrorReportTest, WriteProtectedDiskIsNamedAndTheMainMenuLoadsAgain) {
    disk().present = {"QXMAIN"};
    platform::session().data_dir = "DATA\\";
    press({enter()});
    EXPECT_THROW(framework::report_error(platform::kDosWriteProtected, 300), ProgramStarted);
    EXPECT_EQ(row_text(24).substr(0, 21), "Disk write-protected ");
    EXPECT_EQ(text_at(25, 1, 23), "Press Enter to Continue");
    EXPECT_EQ(attr_at(24, 80), attr_of(kMessageHighlight));
    EXPECT_EQ(attr_at(25, 70), attr_of(kMessageHighlight));
    EXPECT_EQ(disk().started, (std::vector<std::string>{"QXMAIN"}));
    // A lower bound, so closing the files more than once before the start is allowed.
    EXPECT_GE(disk().file_closes, 1);
    EXPECT_EQ(platform::session().data_dir, "DATA\\");
}

// The "x" must not end the wait; Escape does. The directory is emptied here but kept after a
// write-protected disk.
TEST_F(ErrorReportTest, PathErrorClearsTheDataDirectoryAndEscapeActsLikeEnter) {
    disk().present = {"QXMAIN"};
    platform::session().data_dir = "DATA\\";
    press({"x", escape()});
    EXPECT_THROW(framework::report_error(platform::kDosPathNotFound, 12), ProgramStarted);
    EXPECT_EQ(text_at(24, 1, 11), "Path error ");
    EXPECT_TRUE(platform::session().data_dir.empty());
}

TEST_F(ErrorReportTest, UnexpectedFailureShowsTheInternalErrorLine) {
    disk().present = {"QXMAIN"};
    press({main_menu_key()});
    EXPECT_THROW(framework::report_error(5, 120), ProgramStarted);
    EXPECT_EQ(text_at(24, 1, 37), "Internal Error:  5   [in line:  120 ]");
}

}  // namespace
}  // namespace qb::testing

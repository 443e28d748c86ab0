/*
 * Runs print jobs from open_output through the writing calls to finish_output and compares the
 * bytes that arrive in a file or at a printer target. to_file and to_printer set the fields a
 * destination choice would leave, so no selection screen is needed. Keys must be queued with press
 * before the call that asks for them. Leaving for another program shows up here as the exception
 * ProgramStarted, after which the tests look at what the job left behind.
 */
#include "print/output.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "print/tests/print_fixture.h"
#include "ui/draw.h"
#include "ui/prompts.h"

namespace qb::testing {
namespace {

using printing::output;

class OutputTest : public PrintTest {
  protected:
    // Output to C:\OUT.LST as if the File destination had been chosen.
    static void to_file() {
        output().destination = printing::kFile;
        output().drive = "C:";
        output().device = "C:\\OUT.LST";
        platform::session().printing.output_target = printing::kTargetFile;
    }
    static void to_printer() {
        output().destination = printing::kPrinter;
        output().device = "LPT1:";
        platform::session().printing.output_target = printing::kTargetScreenOrPrinter;
    }
};

TEST_F(OutputTest, EveryFormFeedKind) {
    struct Case {
        int kind;
        int page_length;
        int page_line;
        const char* driver_string;
        const char* page_end;  // besides the padding lines
        int padding_lines;
        int next_page;
    } cases[] = {
        {1, 60, 46, "", "\f", 0, 2}, {3, 60, 46, "27 12", "\x1b\f", 0, 2},
        {3, 60, 46, "", "", 0, 2},   {0, 60, 46, "", "", 15, 2},  // lines 46..60 padded
        {2, 60, 59, "", "", 2, 2},   {7, 60, 61, "", "", 0, 2},
        {1, 0, 46, "", "", 0, 1},  // page length 0: pages never end
    };
    for (const Case& c : cases) {
        std::string page_end = c.page_end;
        for (int i = 0; i < c.padding_lines; ++i) page_end += "\r\n";
        PrintingState& p = platform::session().printing;
        // Each case starts from default settings, so nothing carries over from the one before.
        p = PrintingState{};
        p.form_feed_kind = static_cast<std::int16_t>(c.kind);
        p.page_length = static_cast<std::int16_t>(c.page_length);
        p.form_feed_string = c.driver_string;
        p.init_string = "27 64";
        p.reset_string = "27 69";
        to_file();
        if (c.kind == 2) press({"x"});  // the sheet pause before the first page
        ASSERT_TRUE(printing::open_output());
        printing::output_line("one");
        // Sets the position by hand instead of printing that many lines; the padding is worked out
        // from this value.
        output().page_line = c.page_line;
        printing::end_of_page();
        EXPECT_EQ(output().page_number, c.next_page) << c.kind;
        EXPECT_EQ(output().page_line, 1);
        printing::output_text("two");
        printing::finish_output();
        // 27 64 is ESC @ before the first line and 27 69 is ESC E at the end. output_text adds no
        // line end, so the reset follows "two" directly.
        EXPECT_EQ(read("OUT.LST"), "\x1b@one\r\n" + page_end +
                                       "two\x1b"
                                       "E")
            << "kind " << c.kind << " length " << c.page_length;
        EXPECT_EQ(platform::session().printing.output_target, printing::kTargetNone);
    }
}

TEST_F(OutputTest, CompressedPrintSendsItsStringsAroundTheOutput) {
    PrintingState& p = platform::session().printing;
    p.init_string = "27 64";
    p.reset_string = "27 69";
    p.compressed_on = "15";
    p.compressed_off = "18";
    to_file();
    output().compressed = true;
    ASSERT_TRUE(printing::open_output());
    printing::send_codes("27,45 1");
    printing::output_line("x");
    printing::finish_output();
    // The order is initialisation, compressed on (15 is \x0f), the text, compressed off (18 is
    // \x12), reset. The codes 27,45 1 become ESC, a minus sign and \x01.
    EXPECT_EQ(read("OUT.LST"),
              "\x1b@\x0f\x1b-\x01x\r\n\x12\x1b"
              "E");
}

TEST_F(OutputTest, SingleSheetsPauseAtEveryPageEnd) {
    platform::session().printing.page_length = 3;
    platform::session().printing.form_feed_kind = 1;
    to_file();
    output().single_sheets = true;
    ASSERT_TRUE(printing::open_output());
    printing::output_line("a");
    press({"z"});
    // Only one of the three lines is used, yet no empty lines are written to fill the page either.
    printing::end_of_page();
    EXPECT_EQ(output().page_number, 2);
    printing::output_line("b");
    printing::finish_output();
    EXPECT_EQ(read("OUT.LST"), "a\r\nb\r\n");  // the pause replaces the form feed
}

TEST_F(OutputTest, EscAtTheSheetPauseFinishesTheOutputAndLeaves) {
    platform::session().printing.page_length = 3;
    platform::session().printing.reset_string = "27 69";
    to_file();
    output().single_sheets = true;
    ASSERT_TRUE(printing::open_output());
    printing::output_line("a");
    press({escape()});
    // The job is ended before QXMAIN starts: the reset string is already in the file when the
    // exception arrives.
    EXPECT_THROW(printing::end_of_page(), ProgramStarted);
    EXPECT_EQ(read("OUT.LST"),
              "a\r\n\x1b"
              "E");
    EXPECT_EQ(disk().started, std::vector<std::string>({"QXMAIN"}));
}

TEST_F(OutputTest, TheMainMenuKeyAtAnyPromptFinishesTheOutputFirst) {
    platform::session().printing.reset_string = "27 69";
    to_file();
    ASSERT_TRUE(printing::open_output());
    printing::output_line("kept");
    press({main_menu_key()});
    // press_enter is a general prompt, not part of the print code; the open output is still
    // finished, reset string included, before the key leaves for the main menu.
    EXPECT_THROW(ui::press_enter(), ProgramStarted);
    EXPECT_EQ(read("OUT.LST"),
              "kept\r\n\x1b"
              "E");
    // Once finished the key leaves at once again.
    press({main_menu_key()});
    EXPECT_THROW(ui::press_enter(), ProgramStarted);
    // The file must be unchanged: a second ESC E would mean that the finished job was ended twice.
    EXPECT_EQ(read("OUT.LST"),
              "kept\r\n\x1b"
              "E");
}

TEST_F(OutputTest, OpeningAMissingFolderCancels) {
    to_file();
    output().device = "C:\\NOWHERE\\OUT.LST";
    // A failed open shows in two places, the false result and kCancelled in destination, so code
    // that looks only at destination sees it too.
    EXPECT_FALSE(printing::open_output());
    EXPECT_EQ(output().destination, printing::kCancelled);
}

TEST_F(OutputTest, PrinterFileTargetReceivesExactlyTheBytes) {
    set_printer_target((folder() / "printer.out").string());
    platform::session().printing.init_string = "27 64";
    platform::session().printing.form_feed_kind = 1;
    platform::session().printing.page_length = 60;
    to_printer();
    ASSERT_TRUE(printing::open_output());
    printing::output_line(std::string("caf\x82 \xc9\xcd\xbb"));
    printing::end_of_page();
    press({platform::keys::f(10)});  // leaves the end-of-session screen
    printing::finish_output();
    // The characters above 127 and the CR LF arrive unchanged; with no reset string set, the form
    // feed is the last byte.
    EXPECT_EQ(read("printer.out"), std::string("\x1b@caf\x82 \xc9\xcd\xbb\r\n\f"));
    EXPECT_NE(row_text(1).find("E n d   o f   S e s s i o n"), std::string::npos);
}

TEST_F(OutputTest, TextQueueGetsUtf8) {
    set_printer_target((folder() / "printer.out").string());
    // With this setting code page 437 bytes become UTF-8, \x82 to é and \x9c to £, and CR LF
    // becomes LF alone; the form feed is kept.
    platform::platform_config().printer_utf8 = 1;
    to_printer();
    ASSERT_TRUE(printing::open_output());
    printing::output_line(std::string("caf\x82 \xc9\xcd\xbb \x9c"));
    printing::output_text("\f");
    press({platform::keys::f(10)});
    printing::finish_output();
    EXPECT_EQ(read("printer.out"), "café ╔═╗ £\n\f");
}

// A print command that fails on its first start: the error prompt, Re-try, and the command
// started again receives the whole job once.
TEST_F(OutputTest, PrinterCommandThatFailsOnceIsRetried) {
    // The first start creates the marker file $2 and fails without reading its input; later starts
    // find the marker and append their input to $1. Because it appends, a job sent twice would
    // show as doubled lines.
    write("fail_once.sh", "if [ ! -e \"$2\" ]; then : > \"$2\"; exit 1; fi\nexec cat >> \"$1\"\n");
    set_printer_target("|/bin/sh " + (folder() / "fail_once.sh").string() + " " +
                       (folder() / "printer.out").string() + " " + (folder() / "failed").string());
    platform::session().printing.init_string = "27 64";
    to_printer();
    ASSERT_TRUE(printing::open_output());
    for (int i = 0; i < 3; ++i) printing::output_line("line " + std::to_string(i));
    // "x" is refused by the prompt, "r" retries; then the end-of-session screen.
    press({"x", "r", platform::keys::f(10)});
    printing::finish_output();
    EXPECT_EQ(read("printer.out"), "\x1b@line 0\r\nline 1\r\nline 2\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder() / "failed"));
}

TEST_F(OutputTest, APrintCommandThatStopsReadingMidRunGivesTheDeviceError) {
    // head takes ten bytes and ends: the next writes fail; Re-try starts it again (and it ends
    // again), Exit leaves for the main menu.
    set_printer_target("|head -c 10");
    to_printer();
    ASSERT_TRUE(printing::open_output());
    press({"r", "e"});
    // Each call writes 31 characters and CR LF, so 20000 calls would make 660000 bytes, far more
    // than a pipe usually holds. The failure therefore comes up inside the loop, without waiting
    // for finish_output.
    EXPECT_THROW(for (int i = 0; i < 20000; ++i)
                     printing::output_line("a line of labels for a long run"),
                 ProgramStarted);
    EXPECT_EQ(platform::session().printing.output_target, printing::kTargetNone);
}

TEST_F(OutputTest, ExitAtTheDeviceErrorGoesToTheMainMenu) {
    set_printer_target("|/bin/false");
    to_printer();
    ASSERT_TRUE(printing::open_output());
    // This short line raises no error yet; the command's failure comes out in finish_output, where
    // the E is waiting.
    printing::output_line("lost");
    press({"E"});
    EXPECT_THROW(printing::finish_output(), ProgramStarted);
    EXPECT_EQ(platform::session().printing.output_target, printing::kTargetNone);
}

TEST_F(OutputTest, KeyboardCheckPausesAndSingleSteps) {
    output().destination = printing::kScreen;
    bool single_step = true;
    press({"q", " "});  // other keys are waited on; Space keeps single-stepping
    printing::check_keyboard(&single_step, "Single row of labels   ", true);
    EXPECT_TRUE(single_step);
    EXPECT_EQ(sounds().size(), 1u);  // the beep for "q"
    press({enter()});
    // Enter turns single-stepping off, which is why the last call below can return without a
    // queued key.
    printing::check_keyboard(&single_step, "Single record  ", false);
    EXPECT_FALSE(single_step);
    // The prompt is wiped from row 25 once it has been answered.
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    printing::check_keyboard(&single_step, "Single record  ", false);  // no key waiting: no pause
}

}  // namespace
}  // namespace qb::testing

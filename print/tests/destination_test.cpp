/*
 * Drives printing::choose_destination with queued keys and checks what it leaves in output(), in
 * the session's printing state and on the screen. A test sets up its files and session values,
 * then queues the whole key sequence, because the call returns only when a destination is taken or
 * cancelled. file_screen_keys builds the sequence for the File choice; the printer tests write
 * driver files and let a letter pick the one to load.
 */
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "print/output.h"
#include "print/tests/print_fixture.h"

namespace qb::testing {
namespace {

using printing::output;
using DestinationTest = PrintTest;

const std::string kF10 = platform::keys::f(10);

// Gives one key per character, the form in which press takes its keys.
std::vector<std::string> typed(std::string_view text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

std::vector<std::string> file_screen_keys(std::string_view directory, std::string_view name) {
    std::vector<std::string> keys = {"F", enter()};  // File; keep the drive
    for (auto& k : typed(directory)) keys.push_back(k);
    // Enter ends the directory and moves on to the name; F10 then accepts the screen.
    keys.push_back(enter());
    for (auto& k : typed(name)) keys.push_back(k);
    keys.push_back(kF10);
    return keys;
}

// The directory is put in capitals while the name keeps its case, and .LST is added to a name
// without an extension. With and without a leading backslash "data" leads to C:\DATA\, and an
// empty directory leads to the root.
TEST_F(DestinationTest, FileNamesAndDirectories) {
    std::filesystem::create_directory(folder() / "DATA");
    struct Case {
        const char* directory;
        const char* name;
        const char* device;
    } cases[] = {
        {"data", "report", "C:\\DATA\\report.LST"},
        {"\\data", "REPORT.TXT", "C:\\DATA\\REPORT.TXT"},
        {"", "out", "C:\\out.LST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(file_screen_keys(c.directory, c.name));
        printing::choose_destination("P r i n t   L a b e l :");
        EXPECT_EQ(output().destination, printing::kFile) << c.name;
        EXPECT_EQ(output().device, c.device);
        EXPECT_EQ(platform::session().printing.output_target, printing::kTargetFile);
    }
    EXPECT_NE(row_text(1).find("O u t p u t   D r i v e  /  F i l e n a m e"), std::string::npos);
}

TEST_F(DestinationTest, BadNamesAndMissingFoldersAreShownAndEditedAgain) {
    // A nine-letter name gets no ".LST" and is no DOS name; a folder that is not there.
    std::vector<std::string> keys = file_screen_keys(" data\\ ", "LONGNAME1");
    keys.push_back(enter());  // "Path not found": Press Enter to Continue
    std::filesystem::create_directory(folder() / "DATA");
    // Back on the file-name screen: F10 again finds the folder but not the name.
    for (const std::string& key : {kF10, enter(), escape(), escape()}) keys.push_back(key);
    press(keys);
    printing::choose_destination("P r i n t   L a b e l :");
    // The directory was typed with blanks around it and a closing backslash: the blanks are gone
    // and the backslash is not doubled. The name stays in device although the choice was
    // cancelled, so only destination tells whether to print.
    EXPECT_EQ(output().device, "C:\\DATA\\LONGNAME1");
    EXPECT_EQ(output().destination, printing::kCancelled);
    EXPECT_EQ(sounds().size(), 2u);
}

TEST_F(DestinationTest, OverwriteCheck) {
    write("QX.LST", "old");
    // "N" shows the file-name screen again; F10 and "Y" then take the file.
    std::vector<std::string> keys = {"F", kF10, "N", kF10, "y"};
    press(keys);
    printing::choose_destination("P r i n t   R e p o r t :");
    EXPECT_EQ(output().destination, printing::kFile);
    // Nothing was typed on the file-name screen, so the default name follows the drive with no
    // directory between them.
    EXPECT_EQ(output().device, "C:QX.LST");
    // The small y is accepted and shown as a capital.
    EXPECT_NE(row_text(25).find("Overwrite existing file? [Y/N] : Y"), std::string::npos);
}

TEST_F(DestinationTest, EscBacksOutStepByStep) {
    // Esc on the file-name screen returns to the menu; Esc there cancels.
    press({"F", escape(), escape()});
    printing::choose_destination("P r i n t   L a b e l :");
    EXPECT_EQ(output().destination, printing::kCancelled);
    EXPECT_EQ(platform::session().printing.output_target, printing::kTargetNone);
    EXPECT_NE(row_text(1).find("P r i n t   L a b e l :  P r i n t   D e s t i n a t i o n"),
              std::string::npos);
}

TEST_F(DestinationTest, ScreenSetsThePage) {
    platform::session().printing.page_length = 10;
    platform::session().printing.left_margin = 4;
    press({"s"});
    printing::choose_destination("P r i n t   L a b e l :");
    EXPECT_EQ(output().destination, printing::kScreen);
    EXPECT_EQ(output().device, "SCRN:");
    // Choosing the screen replaces the session's 10 lines and margin of 4 with a page of 66 lines
    // and no margin.
    EXPECT_EQ(platform::session().printing.page_length, 66);
    EXPECT_EQ(platform::session().printing.left_margin, 0);
}

TEST_F(DestinationTest, PrinterLoadsTheDriverAndTheSetupOptions) {
    write("QX.PTB",
          "Matrix 9 pin\r\nLPT2:\r\n27 "
          "64\r\n\r\n\r\n2\r\n\r\n0\r\n\r\n\r\n\r\n\r\n\r\n15\r\n18\r\n3,72,0,0,0,0\r\n0\r\n");
    // The letter completes the driver's file name: B loads QX.PTB.
    platform::session().printer_letter = "B";
    // P opens the setup screen, y and Y answer single sheets and compressed print, and F10
    // accepts.
    press({"P", "y", enter(), "Y", kF10});
    printing::choose_destination("P r i n t   L a b e l :");
    EXPECT_EQ(output().destination, printing::kPrinter);
    EXPECT_EQ(output().device, "LPT2:");
    EXPECT_TRUE(output().single_sheets);
    EXPECT_TRUE(output().compressed);
    const PrintingState& p = platform::session().printing;
    EXPECT_EQ(p.form_feed_kind, 2);
    EXPECT_EQ(p.page_length, 72);
    EXPECT_EQ(p.left_margin, 3);
    EXPECT_EQ(row_text(6).substr(0, 25), "Printer    : Matrix 9 pin");
}

TEST_F(DestinationTest, PrinterWithoutDriverKeepsTheDefaults) {
    // Kind 3 is set so that the 1 checked below can only come from the defaults, which are put
    // back even though there is no driver file.
    platform::session().printing.form_feed_kind = 3;
    press({"P", escape()});  // Esc on the setup screen cancels
    printing::choose_destination("P r i n t   L a b e l :");
    EXPECT_EQ(output().destination, printing::kCancelled);
    EXPECT_EQ(platform::session().printing.page_length, 60);
    EXPECT_EQ(platform::session().printing.form_feed_kind, 1);
}

TEST_F(DestinationTest, PrinterConfigurationPicksADriverAndRemembersIt) {
    // Both files end after the device name, the second item, which is enough to tell the drivers
    // apart.
    write("QX.PTA", "First\r\nLPT1:\r\n");
    write("QX.PTC", "Third\r\nLPT3:\r\n");
    platform::PlatformConfig& config = platform::platform_config();
    // Drive P: and the program directory are both mapped to the host folder "home", away from the
    // driver files. QX.CFG turning up there shows that it is not written beside the drivers.
    config.drives[1].letter = 'P';
    std::filesystem::create_directory(folder() / "home");
    config.drives[1].host_root.assign((folder() / "home").string());
    config.program_dir.assign((folder() / "home").string());
    press({"P", platform::keys::f(9), "C", kF10});
    printing::choose_destination("P r i n t   L a b e l :");
    EXPECT_EQ(platform::session().printer_letter.str(), "C");
    EXPECT_EQ(platform::session().printing.printer_name.str(), "Third");
    EXPECT_EQ(output().device, "LPT3:");
    EXPECT_TRUE(std::filesystem::exists(folder() / "home" / "QX.CFG"));
}

TEST_F(DestinationTest, PrinterConfigurationWithoutDrivers) {
    // Enter answers what F9 shows when it finds no driver file; Esc then cancels the setup screen.
    press({"P", platform::keys::f(9), enter(), escape()});
    printing::choose_destination("P r i n t   L a b e l :");
    EXPECT_EQ(output().destination, printing::kCancelled);
    EXPECT_FALSE(sounds().empty());
}

}  // namespace
}  // namespace qb::testing

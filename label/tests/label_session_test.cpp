// QXLABELP as a user meets it: from the main menu (P, M) through the letter, range and
// destination screens to a file, to the screen and back, over a small customer database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_database.h"
#include "tests/session_helper.h"

namespace qb::label::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::Session;
using qb::testing::SessionResult;

constexpr const char* kCustomers =
    "CUSTNO,LASTNAME,FIRSTNAME,COMPANY,ADDRESS,CITY,STATE,ZIP,PHONE,SINCE,BALANCE,ACTIVE,NOTES\n"
    "1,Smith,Ann,Acme Tools,1 Main St,Springfield,IL,62704,555-0101,03/05/1990,1234.5,T,\n"
    "2,Brown,bob,,22 Oak Ave,Dover,DE,19901,555-0102,,0,F,\n"
    "3,Zeta,Carl,Zeta Corp,9 Elm Rd,Austin,TX,73301,555-0103,12/25/2001,-17.25,T,\n"
    "4,Adams,Dee,,,Boise,ID,83702,,,99,T,\n";

// Four customers and the demo's label definitions.
void prepare(Session& s) {
    ASSERT_EQ(demo::write_demo_database(kCustomers, s.data_dir().string()), "");
    ASSERT_EQ(demo::copy_demo_definitions(QB_DEMO_DEFINITIONS, s.data_dir().string()), "");
    s.option("--db").option("CUSTOMER");
}

TEST(LabelSession, ThreeAcrossWithCopiesToAFile) {
    Session s;
    prepare(s);
    // Main menu: Print, Mail Labels; label A; the range as it stands; File; the default QX.LST.
    s.type("PM" + s.snap("letters.txt") + "A" + s.snap("range.txt") + "<F10>F<F10>");
    s.type(s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    std::string letters = read_text(s.root() / "letters.txt");
    EXPECT_NE(letters.find("L a b e l s"), std::string::npos) << letters;
    EXPECT_NE(letters.find("Address labels, 3 across, 2 copies each"), std::string::npos);
    EXPECT_NE(letters.find("Name cards"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "range.txt").find("R a n g e"), std::string::npos);
    EXPECT_EQ(read_text(s.data_dir() / "QX.LST"), read_text(QB_EXPECTED_DIR "/customer_lba.lst"));
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST(LabelSession, TestPatternThenLabelsToThePrinter) {
    Session s;
    prepare(s);
    const fs::path printer = s.root() / "printer.out";
    s.option("--printer").option(printer.string());
    // Printer, setup F10; a test pattern (Y), then none (N); F10 on the box prints; F10 leaves
    // the end-of-session screen.
    s.type("PMA<F10>P<F10>Y" + s.snap("asked.txt") + "N" + s.snap("box.txt") + "<F10>");
    s.type(s.snap("end.txt") + "<F10>Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    // Placement p shows as its digit: 1 first name, 2 last name, 3 company, 4 address, 5 city,
    // 6 state, 7 zip; the template's comma stays.
    const std::string test_label[] = {"111111111111 222222222222222", std::string(28, '3'),
                                      std::string(25, '4'), "555555555555555, 66  7777777777"};
    std::string test_row;
    for (const std::string& line : test_label) {
        std::string padded = line;
        padded.resize(32, ' ');
        std::string row = padded + "  " + padded + "  " + line;
        test_row += row + "\r\n";
    }
    // Twice, each with the two empty lines between rows; then the page ends with a form feed.
    std::string expected = test_row + "\r\n\r\n" + test_row + "\r\n\r\n\f" +
                           read_text(QB_EXPECTED_DIR "/customer_lba.lst");
    EXPECT_EQ(read_text(printer), expected);
    EXPECT_NE(
        read_text(s.root() / "asked.txt").find("Do you want to output a test pattern [Y/N] : "),
        std::string::npos);
    EXPECT_NE(read_text(s.root() / "box.txt").find("F10Continue  EscAbort"), std::string::npos)
        << read_text(s.root() / "box.txt");
    EXPECT_NE(read_text(s.root() / "end.txt").find("E n d   o f   S e s s i o n"),
              std::string::npos);
}

TEST(LabelSession, EscAtTheTestPatternGoesBackToTheDestination) {
    Session s;
    prepare(s);
    s.option("--printer").option((s.root() / "printer.out").string());
    s.type("PMA<F10>P<F10><Esc>" + s.snap("destination.txt") + "<Esc><Esc><Esc>Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "destination.txt").find("P r i n t   D e s t i n a t i o n"),
              std::string::npos);
    EXPECT_EQ(read_text(s.root() / "printer.out"), "");  // nothing printed, nothing sent
}

TEST(LabelSession, FloatingNamesOneAcrossToTheScreenStopOnEsc) {
    Session s;
    prepare(s);
    // Label B to the screen: single-stepping shows the first row, Space the next, Esc stops.
    s.type("PMB<F10>S" + s.snap("first.txt") + " " + s.snap("second.txt") + "<Esc>");
    s.type(s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    std::string first = read_text(s.root() / "first.txt");
    std::string top = first.substr(0, first.find('\n'));
    EXPECT_EQ(top.substr(0, top.find_last_not_of(' ') + 1), "    Dee ADAMS  4");
    EXPECT_NE(first.find("    Customer since"), std::string::npos) << first;
    EXPECT_NE(first.find("SPACE"), std::string::npos) << first;
    std::string second = read_text(s.root() / "second.txt");
    EXPECT_NE(second.find("    Bob BROWN  2"), std::string::npos) << second;
    EXPECT_NE(second.find("    Balance: $0.00"), std::string::npos) << second;
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST(LabelSession, RunningOnToTheScreenWaitsBeforeUnreadLinesScrollAway) {
    Session s;
    std::string customers =
        "CUSTNO,LASTNAME,FIRSTNAME,COMPANY,ADDRESS,CITY,STATE,ZIP,PHONE,SINCE,BALANCE,ACTIVE,"
        "NOTES\n";
    for (int i = 1; i <= 10; ++i) {
        customers += std::to_string(i) + ",Name" + std::to_string(10 + i) + ",F,,,X,AA,1,,,1,T,\n";
    }
    ASSERT_EQ(demo::write_demo_database(customers, s.data_dir().string()), "");
    ASSERT_EQ(demo::copy_demo_definitions(QB_DEMO_DEFINITIONS, s.data_dir().string()), "");
    s.option("--db").option("CUSTOMER");
    // Name cards (four lines each with the gap) to the screen; Enter runs on: the pager stops
    // when the 23 rows are full of lines not yet seen.
    s.type("PMB<F10>S<Enter>" + s.snap("page.txt") + "<Esc>" + s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    std::string page = read_text(s.root() / "page.txt");
    EXPECT_NE(page.find("Any KeyNext Page   EscAbort"), std::string::npos) << page;
    // The first card was seen while single-stepping and may scroll away; the window now holds
    // the 23 rows printed since: cards 2 to 6 and the first three lines of card 7.
    EXPECT_EQ(page.substr(0, page.find('\n')).find("    F NAME12  2"), 0u) << page;
    EXPECT_NE(page.find("    F NAME17  7"), std::string::npos) << page;
    EXPECT_EQ(page.find("NAME18"), std::string::npos) << page;  // not printed before the key
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST(LabelSession, WithoutDefinitionsTheNoticeLeadsBack) {
    Session s;
    ASSERT_EQ(demo::write_demo_database(kCustomers, s.data_dir().string()), "");
    s.option("--db").option("CUSTOMER");
    s.type("PM" + s.snap("notice.txt") + "<Enter>" + s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    std::string notice = read_text(s.root() / "notice.txt");
    EXPECT_NE(
        notice.find("ERROR:  You must first define a label by using Option 'Mail Labels Design'"),
        std::string::npos)
        << notice;
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST(LabelSession, AShortDefinitionIsReportedNotPrinted) {
    Session s;
    prepare(s);
    s.write_file("CUSTOMER.LBA", "Cut short\r\n7,32,4,3,2,2,1,6,2\r\n0\r\n1,1,3\r\n");
    s.type("PMA" + s.snap("short.txt") + "<Enter>" + s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_FALSE(fs::exists(s.data_dir() / "QX.LST"));
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
    std::string said = read_text(s.root() / "short.txt");
    EXPECT_NE(said.find("Incompatible File"), std::string::npos) << said;  // the read past the end
}

TEST(LabelSession, EscStepsBackFromEachScreenToTheMainMenu) {
    Session s;
    prepare(s);
    // Destination -> range -> letters -> main menu.
    s.type("PMA<F10><Esc>" + s.snap("range.txt") + "<Esc>" + s.snap("letters.txt") + "<Esc>");
    s.type(s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_NE(read_text(s.root() / "range.txt").find("R a n g e"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "letters.txt").find("L a b e l s"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

// A print command that fails: the device error prompt leaves for the main menu by the main-menu
// key as by Exit; the record being printed (the last in name order) stands apart from
// "Printing Record :".
TEST(LabelSession, APrintCommandThatFailsLeavesByTheMainMenuKeyAndShowsTheRecordApart) {
    Session s;
    prepare(s);
    s.option("--printer").option("|false");
    s.type("PMA<F10>P<F10>N" + s.snap("error.txt") + "<A-F10>" + s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string error = read_text(s.root() / "error.txt");
    EXPECT_NE(error.find("Print device ERROR."), std::string::npos) << error;
    EXPECT_NE(error.find("Printing Record : 3 "), std::string::npos) << error;
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos)
        << read_text(s.root() / "back.txt");
}

}  // namespace
}  // namespace qb::label::testing

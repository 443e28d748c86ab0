// QXREPRTP through the launcher: from the main menu (P R) to the report letter, the range, the
// destination and back; the printed file byte for byte, the screen, the notices, and totals that
// an independent dBASE reader agrees with.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_database.h"
#include "report/tests/bench_database.h"
#include "report/tests/sample_reports.h"
#include "tests/session_helper.h"

namespace qb::report {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::Session;
using qb::testing::SessionResult;
using testing::with_crlf;

// SMALL: CITY C 6, NAME C 6, AMOUNT N 6.2, five records in two cities.
void write_small_database(const Session& s) {
    const std::vector<std::string> images = {"Oslo  Ann    10.50", "Oslo  Bob    -2.25",
                                             "Rome  Cy      7.00", "Rome  Di    100.00",
                                             "Rome  Ed      0.75"};
    ASSERT_EQ(
        testing::write_data_file(
            (s.data_dir() / "SMALL.DBF").string(),
            {{"CITY", 'C', 6, 0, 0}, {"NAME", 'C', 6, 0, 0}, {"AMOUNT", 'N', 6, 2, 0}}, images),
        "");
}

// A page header with the page number and printer codes, a group per city with its total, a
// page footer and the report's count and total.
std::string small_report() {
    return with_crlf(
        "Sales by city\n"
        "0,0,0\n1,1,2\n0,0,0\n3,1,2\n0,0,0\n0,0,0\n5,1,2\n0,0,0\n0,0,0\n7,1,2\n9,1,2\n11,1,2\n"
        "12\n"
        "*** page header\n"
        "!BSALES!N page !P\n"
        "*** city\n"
        "City:\n"
        "*** detail\n"
        "\n"
        "*** city total\n"
        "  Total\n"
        "*** page footer\n"
        "-- !P --\n"
        "*** summary\n"
        "All\n"
        "0\n"
        "6\n"
        "1,4,7,6,6,0,0,4\n\nV \nCITY\n"
        "2,6,3,6,6,0,0,7\n\nV \nNAME\n"
        "3,6,10,8,8,2,2,7\n,\nV \nAMOUNT\n"
        "3,8,10,8,8,2,2,10\n,\nT \nAMOUNT\n"
        "1,12,5,3,3,2,0,12\n\nCG\nCITY\n"
        "3,12,10,8,8,2,2,12\n,\nTG\nAMOUNT\n"
        "1\n"
        "1,0,0,0\n"
        "40,0,1,0\n");
}

// Left margin 2, page length 9, form feed character; ESC @ to start and end, ESC E bold, ESC F
// normal.
std::string small_printer() {
    return with_crlf(
        "Test printer\nLPT1:\n27,64\n27,64\n\n1\n\n0\n27,70\n27,69\n\n\n\n27,15\n18\n"
        "2,9,0,0,0,0\n0\n");
}

// Worked out by hand: page 1 holds the header and body lines up to line 8 of 9, where the footer
// starts; the last page is filled to line 8 before its footer.
const char kSmallExpected[] =
    "\x1b@"
    "    \x1b"
    "ESALES\x1b"
    "F   page  1\r\n"
    "  City: Oslo\r\n"
    "    Ann       10.50\r\n"
    "    Bob       -2.25\r\n"
    "    Total      8.25\r\n"
    "  City: Rome\r\n"
    "    Cy         7.00\r\n"
    "  --  1 --\r\n"
    "\f"
    "    \x1b"
    "ESALES\x1b"
    "F   page  2\r\n"
    "    Di       100.00\r\n"
    "    Ed         0.75\r\n"
    "    Total    107.75\r\n"
    "  All   5    116.00\r\n"
    "\r\n"
    "\r\n"
    "  --  2 --\r\n"
    "\f"
    "\x1b@";

TEST(ReportSession, AReportToAFileHasTheBytesWorkedOutByHand) {
    Session s;
    write_small_database(s);
    s.write_file("SMALL.RPA", small_report());
    s.write_file("QX.PTA", small_printer());
    s.option("--db").option("SMALL");
    // The printer's settings (chosen with F9, then left with Esc) stay for the file.
    s.type("PRA<F10>P<F9>A" + s.snap("setup.txt") + "<Esc>" + s.snap("range.txt"));
    s.type("<F10>F<F10>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "setup.txt").find("Printer    : Test printer"),
              std::string::npos)
        << read_text(s.root() / "setup.txt");
    EXPECT_NE(read_text(s.root() / "range.txt").find("R a n g e"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
    EXPECT_EQ(s.read_file("QX.LST"), std::string(kSmallExpected, sizeof kSmallExpected - 1));
}

// A placement whose field is no longer in the database prints "!NULL!" whole: its "!N" is a
// value, not the printer's normal-print code.
TEST(ReportSession, APlacementOfAFieldThatIsGonePrintsNull) {
    Session s;
    write_small_database(s);
    std::string report = small_report();
    const std::string name_placement = "2,6,3,6,6,0,0,7\r\n\r\nV \r\nNAME\r\n";
    ASSERT_NE(report.find(name_placement), std::string::npos);
    report.replace(report.find(name_placement), name_placement.size(),
                   "2,6,3,6,6,0,0,7\r\n\r\nV \r\nGONE\r\n");
    s.write_file("SMALL.RPA", report);
    s.option("--db").option("SMALL");
    s.type("PRA<F10>F<F10>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
    const std::string printed = s.read_file("QX.LST");
    EXPECT_NE(printed.find("City: Oslo\r\n  !NULL!    10.50\r\n  !NULL!    -2.25\r\n"),
              std::string::npos)
        << printed;
}

// The ways out of the range screen and of the order menu it opens with F9: Esc goes back one
// screen each, the main-menu key goes straight to the main menu from either.
TEST(ReportSession, TheRangeAndOrderScreensLeaveByEscAndTheMainMenuKey) {
    Session s;
    write_small_database(s);
    s.write_file("SMALL.RPA", small_report());
    s.option("--db").option("SMALL");
    s.type("PRA<F9>" + s.snap("order.txt") + "<Esc>" + s.snap("range.txt") + "<Esc>" +
           s.snap("letters.txt"));
    s.type("A<A-F10>" + s.snap("menu_from_range.txt") + "PRA<F9><A-F10>" +
           s.snap("menu_from_order.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const struct {
        const char* snap;
        const char* shows;
    } screens[] = {
        {"order.txt", "S e l e c t   P r i m a r y   I n d e x"},
        {"range.txt", "R a n g e"},
        {"letters.txt", "Sales by city"},
        {"menu_from_range.txt", "M A I N   M E N U"},
        {"menu_from_order.txt", "M A I N   M E N U"},
    };
    for (const auto& screen : screens) {
        const std::string text = read_text(s.root() / screen.snap);
        EXPECT_NE(text.find(screen.shows), std::string::npos) << screen.snap << "\n" << text;
    }
    EXPECT_FALSE(fs::exists(s.data_dir() / "QX.LST"));  // nothing was printed
}

// On the screen the printer codes are blanked and send nothing; the page is the screen's.
TEST(ReportSession, TheSameReportOnTheScreenShowsNoPrinterCodes) {
    Session s;
    write_small_database(s);
    s.write_file("SMALL.RPA", small_report());
    s.option("--db").option("SMALL");
    // After the report's end the page is filled out: the pager shows the blank rest, Esc leaves.
    s.type("PRA<F10>S<Enter>" + s.snap("screen.txt") + "<Enter><Esc>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string screen = read_text(s.root() / "screen.txt");
    for (const char* line : {"  SALES   page  1", "City: Oslo", "  Ann       10.50",
                             "  Total    107.75", "All   5    116.00", "Press Enter to Continue"}) {
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
    EXPECT_EQ(screen.find("page  2"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\u2190"), std::string::npos) << screen;  // how the screen shows ESC
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
}

void write_demo(const Session& s) {
    std::string csv = read_text(QB_DEMO_CSV_PATH);
    ASSERT_FALSE(csv.empty()) << QB_DEMO_CSV_PATH;
    ASSERT_EQ(demo::write_demo_database(csv, s.data_dir().string()), "");
    for (const char* name : {"CUSTOMER.RPA", "CUSTOMER.RPB"}) {
        s.write_file(name,
                     read_text(fs::path(QB_DEMO_CSV_PATH).parent_path() / "definitions" / name));
    }
}

// The screen shows the report a page at a time; Esc stops it and the main menu comes back.
TEST(ReportSession, TheDemoReportOnTheScreenShowsItsFirstPageAndStopsOnEsc) {
    Session s;
    write_demo(s);
    s.option("--db").option("CUSTOMER");
    s.type("PRA<F10>S" + s.snap("first_line.txt") + "<Enter>" + s.snap("page.txt"));
    s.type("<Esc>" + s.snap("after.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string first = read_text(s.root() / "first_line.txt");
    EXPECT_NE(first.find("C U S T O M E R   B A L A N C E S"), std::string::npos) << first;
    EXPECT_NE(first.find("Single record"), std::string::npos) << first;
    const std::string page = read_text(s.root() / "page.txt");
    EXPECT_NE(page.find("Names beginning with A"), std::string::npos) << page;
    EXPECT_NE(page.find("Abbott          Henry"), std::string::npos) << page;
    EXPECT_EQ(page.find("Names beginning with C"), std::string::npos) << page;
    EXPECT_NE(read_text(s.root() / "after.txt").find("M A I N   M E N U"), std::string::npos);
}

// F9 on the range screen changes the order for this run only.
TEST(ReportSession, AnOrderChosenForTheRunIsForgottenAfterIt) {
    Session s;
    write_demo(s);
    s.option("--db").option("CUSTOMER");
    s.type("PRB<F9>A" + s.snap("range.txt") + "<F10>F<F10>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "range.txt").find("Primary Index : Record Number"),
              std::string::npos)
        << read_text(s.root() / "range.txt");
    const std::string printed = s.read_file("QX.LST");
    EXPECT_EQ(printed.substr(0, printed.find("\r\n")),
              "Robinson        Edward       (522) 816-4448");
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Primary Index : LASTNAME+FIRSTNAME"),
              std::string::npos)
        << read_text(s.root() / "menu.txt");
}

TEST(ReportSession, WithoutDefinitionsANoticeEscLeavesAndADamagedOneIsNamed) {
    Session s;
    write_small_database(s);
    s.option("--db").option("SMALL");
    s.type("PR" + s.snap("none.txt") + "<Enter>" + s.snap("menu.txt"));
    s.run();
    const std::string none = read_text(s.root() / "none.txt");
    EXPECT_NE(none.find("ERROR:  You must first define a report by using 'Report Design'"),
              std::string::npos)
        << none;
    EXPECT_NE(none.find("        from the Main Menu."), std::string::npos);
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);

    const std::string text = small_report();
    s.write_file("SMALL.RPC", text.substr(0, text.find("3,6,10,8")));
    s.type("PR<Esc>" + s.snap("escaped.txt"));
    s.type("PRC" + s.snap("damaged.txt") + "<Enter>" + s.snap("menu2.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    const std::string damaged = read_text(s.root() / "damaged.txt");
    EXPECT_NE(damaged.find("The report definition C:SMALL.RPC is damaged:"), std::string::npos)
        << damaged;
    EXPECT_NE(damaged.find("it ends early, in placement 3."), std::string::npos) << damaged;
    EXPECT_NE(read_text(s.root() / "menu2.txt").find("M A I N   M E N U"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "escaped.txt").find("M A I N   M E N U"), std::string::npos);
}

// Count, total and average per group over the 65 535 records, against python3-dbfread.
TEST(ReportSession, GroupTotalsOverTheBenchmarkDatabaseAgreeWithDbfread) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-dbfread is not installed";
    }
    Session s;
    ASSERT_EQ(testing::write_bench_database(s.data_dir().string()), "");
    s.option("--db").option("BENCH");
    s.type("PRA<F10>F<F10>Q");
    SessionResult r = s.run();
    ASSERT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    std::vector<std::string> printed;
    std::istringstream report(s.read_file("QX.LST"));
    for (std::string line; std::getline(report, line);) {
        std::istringstream words(line);
        std::string word, joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty()) printed.push_back(joined);
    }
    const std::string command = "/usr/bin/python3 " + std::string(QB_REPORT_TESTS_DIR) +
                                "/group_totals.py " + (s.data_dir() / "BENCH.DBF").string();
    std::string output;
    EXPECT_EQ(qb::testing::run_shell(command, &output), 0) << output;
    std::vector<std::string> expected;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    ASSERT_EQ(expected.size(), 21u);
    EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace qb::report

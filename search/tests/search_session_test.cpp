// Whole QXSEARCH sessions through the launcher over the demo database: one-time and saved
// searches in both modes, ranges by key, Esc during a run, a search that finds nothing, refused
// formulas.  The lists written are checked against python3-dbfread over the same data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_database.h"
#include "records/byte_order.h"
#include "tests/session_helper.h"

namespace qb::search {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::Session;
using qb::testing::SessionResult;

// ASSERT_* needs a void function and leaves only this helper, not its caller. SetUp calls it last,
// so a failure here still keeps the test body from running.
void write_demo(const Session& s) {
    const std::string csv = read_text(QB_DEMO_CSV_PATH);
    ASSERT_FALSE(csv.empty()) << QB_DEMO_CSV_PATH;
    ASSERT_EQ(demo::write_demo_database(csv, s.data_dir().string()), "");
}

// The record numbers of the search list file, count first checked against the entries.
std::string list_of(const Session& s) {
    // The file is a 16-bit count followed by that many 16-bit record numbers. Problems come back
    // as text instead of numbers, so a comparison with the oracle's list fails and shows what was
    // wrong.
    const std::string bytes = read_text(s.data_dir() / "CUSTOMER.SLT");
    // Fewer than two bytes cannot hold the count, and reading it would run past the end.
    if (bytes.size() < 2) return "missing";
    const auto at = [&](std::size_t i) { return u16_at(bytes_of(bytes), i); };
    const std::size_t count = static_cast<std::size_t>(at(0));
    // The size must fit the count exactly: 3 records need 2 + 2 * 3 = 8 bytes, so a cut-off list
    // and one with bytes left over are both reported. The check also keeps the reads below in
    // bounds, the last one starting at size - 2.
    if (bytes.size() != 2 + 2 * count)
        return "count " + std::to_string(count) + " in " + std::to_string(bytes.size()) + " bytes";
    std::string list;
    // One blank between numbers and none at the ends, as in "1 2 3". This is the form oracle()
    // returns after trimming and the one count_of() relies on.
    for (std::size_t i = 0; i < count; ++i) list += (i ? " " : "") + std::to_string(at(2 + 2 * i));
    return list;
}

// The status is 0 only if the interpreter starts and the import succeeds. The redirection keeps
// Python's error text out of the test output when the module is absent.
bool oracle_installed() {
    return std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0;
}

// The caller's arguments go to the shell as they are and so bring their own quotes: the order
// wanted, a condition in Python over the field names and, for a range, the first and last key. The
// path is quoted here, so blanks in it do no harm.
std::string oracle(const Session& s, const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " + std::string(QB_SEARCH_ORACLE) + " '" +
                                (s.data_dir() / "CUSTOMER.DBF").string() + "' " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    // A line longer than the buffer arrives in pieces of up to 4095 characters, which the loop
    // joins again.
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    // pclose must not be given a null pointer. If the pipe could not be opened the result stays
    // empty, which the tests that ask for a minimum count then catch.
    if (pipe != nullptr) ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Counts the blanks and adds one: "1 2 3" has two blanks and so three numbers. The empty list
// needs its own answer because the same sum would make it 1.
std::size_t count_of(const std::string& list) {
    if (list.empty()) return 0;
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), ' ')) + 1;
}

// Each test gets a new fixture, and so its own Session and demo database. A test queues keys with
// type(), where snap() marks the points at which the screen goes to a text file, and run() then
// plays them through the launcher. Only after that are the list file, the screens and the oracle
// compared.
class SearchSession : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once, so no database is written, and gtest does not run the
        // body of a skipped test.
        if (!oracle_installed()) GTEST_SKIP() << "python3-dbfread is not installed";
        write_demo(s);
    }
    // The main menu after the run shows the list; then Quit.
    void expect_menu_with_list(const SessionResult& r, std::size_t count) {
        // The caller must have typed snap("menu.txt") at the main menu before Q, since the text
        // checked here comes from that file. The helper sees only the count; which records are in
        // the list, and in what order, is checked through list_of().
        EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
        const std::string menu = read_text(s.root() / "menu.txt");
        EXPECT_NE(menu.find("Primary Index : Search List"), std::string::npos) << menu;
        EXPECT_NE(menu.find("Records in List   : " + std::to_string(count)), std::string::npos)
            << menu;
    }
    Session s;
};

TEST_F(SearchSession, OneTimeEquationSearchInIndexOrder) {
    // The first F10 ends the formula and the second accepts the range screen unchanged, so the
    // whole file is searched in index order. That is why the oracle is asked for name order.
    s.type(
        "<Enter>SOE"
        "balance > 1000 .and. active"
        "<F10><F10>" +
        s.snap("run.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    const std::string expected = oracle(s, "name 'BALANCE > 1000 and ACTIVE'");
    // The floor keeps the test meaningful: an oracle that failed and printed nothing would
    // otherwise agree with an empty list.
    ASSERT_GT(count_of(expected), 10u);
    EXPECT_EQ(list_of(s), expected);
    expect_menu_with_list(r, count_of(expected));
    const std::string run = read_text(s.root() / "run.txt");
    EXPECT_NE(run.find("Records searched :  300"), std::string::npos) << run;
    EXPECT_NE(run.find("Records found    :  " + std::to_string(count_of(expected))),
              std::string::npos);
    // The work list belongs to the run only and must be gone once the search list is written.
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.WLT"));
}

TEST_F(SearchSession, OneTimeTableSearchInRecordNumberOrder) {
    // STATE = TX OR CITY *A SPRING AND ACTIVE = T, i.e. (TX or *SPRING*) and active.
    s.type(
        "<Enter>SOT"
        "state<Enter><Enter>tx<Enter>or<Enter>"
        "city<Enter>*a<Enter>spring<Enter>and<Enter>"
        "active<Enter><Enter>t<F10>" +
        s.snap("table.txt") + "<F9>A<F10><Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    // The brackets are needed. The table combines its rows from left to right, but Python binds
    // "and" tighter than "or" and would otherwise take each Texan, active or not.
    const std::string expected =
        oracle(s, "recno '(STATE == \"TX\" or \"SPRING\" in CITY.upper()) and ACTIVE'");
    ASSERT_GT(count_of(expected), 5u);
    EXPECT_EQ(list_of(s), expected);
    expect_menu_with_list(r, count_of(expected));
    const std::string table = read_text(s.root() / "table.txt");  // the range screen by now
    EXPECT_NE(table.find("R a n g e"), std::string::npos) << table;
}

// A date is typed as the screens show it, MM/DD/YYYY: the row on a date field takes all ten
// characters (the field itself holds eight), so the year is the one typed.
TEST_F(SearchSession, ADateFieldRowTakesTheDateTypedInFull) {
    // The operator > can be typed as it is; only < has to be written <Lt>, because it opens a key
    // name.
    s.type("<Enter>SOTsince<Enter>><Enter>01/01/1985<F10>" + s.snap("table.txt") +
           "<F9>A<F10><Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    // A blank date reaches Python as None, and comparing None with a date raises an error, so the
    // condition tests for it first. The import is written inline because the condition has to be a
    // single expression.
    const std::string expected = oracle(
        s, "recno 'SINCE is not None and SINCE > __import__(\"datetime\").date(1985, 1, 1)'");
    ASSERT_GT(count_of(expected), 5u);
    // With 300 records in the file, the upper bound shows that the date really separates them and
    // that the row does not simply let nearly all through.
    ASSERT_LT(count_of(expected), 250u);
    EXPECT_EQ(list_of(s), expected);
    expect_menu_with_list(r, count_of(expected));
}

TEST_F(SearchSession, MemoRowsSearchTheMemoTexts) {
    // A memo row needs no operator: the table goes from the field straight to the value.
    s.type(
        "<Enter>SOT"
        "notes<Enter>spring<F10><F9>A<F10><Enter>" +
        s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    // Records without a memo give None and are excluded before upper() is called on them.
    const std::string expected =
        oracle(s, "recno 'NOTES is not None and \"SPRING\" in NOTES.upper()'");
    ASSERT_GT(count_of(expected), 3u);
    EXPECT_EQ(list_of(s), expected);
    expect_menu_with_list(r, count_of(expected));
}

TEST_F(SearchSession, SavedSearchUnderLetterBWrittenListedRunAndErased) {
    s.type(
        "<Enter>SC"
        "B<Enter>T"
        "Texans, all<Enter>"
        "state<Enter><Enter>tx<F10>"
        "<Esc>" +
        s.snap("listed.txt") + "B<F10><Enter>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    // The lines are the name, 0 for a table where equation searches have 1, the number of rows,
    // and then three lines for the row. The comma in the name is stored unquoted, and the value
    // typed as tx is kept in upper case.
    EXPECT_EQ(read_text(s.data_dir() / "CUSTOMER.SRB"),
              "Texans, all\r\n 0 \r\n 1 \r\n7,1,0\r\nSTATE,=,OR\r\nTX\r\n");
    const std::string listed = read_text(s.root() / "listed.txt");
    EXPECT_NE(listed.find("B..       Texans, all"), std::string::npos) << listed;
    const std::string expected = oracle(s, "name 'STATE == \"TX\"'");
    EXPECT_EQ(list_of(s), expected);
    expect_menu_with_list(r, count_of(expected));

    // Again from the file, then erased.
    fs::remove(s.data_dir() / "CUSTOMER.SLT");
    // The second run is typed without the opening <Enter>: its keys begin at the main menu. The
    // erase question is captured before Y answers it.
    s.type(
        "SR"
        "B<F10><Enter>"
        "SE"
        "B" +
        s.snap("erase.txt") + "Y<Esc>Q");
    r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(list_of(s), expected);
    EXPECT_NE(
        read_text(s.root() / "erase.txt").find("Once Search B is erased, it is gone forever!"),
        std::string::npos);
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.SRB"));
}

TEST_F(SearchSession, SavedEquationSearchRunsFromItsStoredFormula) {
    // The stored text says one thing, the stored compiled formula (BALANCE>5000, BALANCE is
    // field 11, N) another: the compiled formula runs.
    const std::string compiled =
        " 245 , 78 , 0 , 11 , 243 , 0 , 0 , 0 , 0 , 0 , 0 , 64 , 28 , 141 , 112 , ";
    // The 15 is the number of values in the compiled line after it. Since the text says BALANCE >
    // 1, running the text instead would also list the balances from just over 1 up to 5000, and
    // the comparison would fail.
    s.write_file("CUSTOMER.SRE", "Rich\r\n 1 \r\nBALANCE > 1\r\n 15 \r\n" + compiled + "\r\n");
    s.type("<Enter>SRE<F10><Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    const std::string expected = oracle(s, "name 'BALANCE > 5000'");
    EXPECT_EQ(list_of(s), expected);
    expect_menu_with_list(r, count_of(expected));
}

TEST_F(SearchSession, SavedSearchesThatNoLongerFitAreNotRun) {
    // Field 11 is BALANCE (N); a formula reading it as a character field was saved for another
    // layout.  A table row naming field 7 as CITY (it is STATE) likewise.
    s.write_file("CUSTOMER.SRA", "Old\r\n 1 \r\nX\r\n 4 \r\n 245 , 67 , 0 , 11 , \r\n");
    s.write_file("CUSTOMER.SRB", "Old table\r\n 0 \r\n 1 \r\n7,1,0\r\nCITY,=,OR\r\nX\r\n");
    // Each <Enter> dismisses a notice and leads back to the choice of a letter, so B can be tried
    // in the same session.
    s.type("<Enter>SRA" + s.snap("a.txt") + "<Enter>B" + s.snap("b.txt") + "<Enter><Esc>" +
           s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_NE(read_text(s.root() / "a.txt")
                  .find("Search A does not fit the fields of this database any more!"),
              std::string::npos)
        << read_text(s.root() / "a.txt");
    EXPECT_NE(read_text(s.root() / "b.txt").find("Search B does not fit"), std::string::npos);
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.SLT"));
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST_F(SearchSession, RangeByKeyForwardAndReverse) {
    // The second <Enter> keeps the direction offered, which is forward; the reverse run below
    // types R at that place.
    s.type(
        "<Enter>SOE"
        "BALANCE>1000<F10>"
        "<Enter><Enter>M<Enter>S<F10><Enter>" +
        s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    const std::string forward = oracle(s, "name 'BALANCE > 1000' M S");
    ASSERT_GT(count_of(forward), 5u);
    EXPECT_EQ(list_of(s), forward);
    expect_menu_with_list(r, count_of(forward));

    // The bounds are given in the direction of travel, so a reverse range starts at S and ends at
    // M. The forward list is still on disk when this run starts, but its order differs, so a list
    // left unchanged would not pass.
    s.type(
        "SOE"
        "BALANCE>1000<F10>"
        "<Enter>R<Enter>S<Enter>M<F10>" +
        s.snap("range.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    r = s.run();
    const std::string reverse = oracle(s, "name-reverse 'BALANCE > 1000' S M");
    EXPECT_EQ(list_of(s), reverse);
    expect_menu_with_list(r, count_of(reverse));
}

TEST_F(SearchSession, EscDuringTheRunKeepsTheMatchesSoFar) {
    // Three keys typed ahead let three records through, then Esc stops the run.
    s.type("<Enter>SOE.T.<F10><F9>A<F10><Ahead>x<Ahead>x<Ahead>x<Ahead><Esc>" + s.snap("run.txt") +
           "<Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(list_of(s), "1 2 3");
    expect_menu_with_list(r, 3);
    EXPECT_NE(read_text(s.root() / "run.txt").find("Records searched :  3"), std::string::npos);
}

TEST_F(SearchSession, NothingFoundLeavesNoListAndStateZero) {
    // The length has to be given because the literal contains zero bytes; without it the string
    // would end after the first byte. The four bytes are a well-formed list with one entry, record
    // 5.
    s.write_file("CUSTOMER.SLT", std::string("\x01\x00\x05\x00", 4));  // an older list goes too
    s.type(
        "<Enter>SOE"
        "BALANCE<Lt>-1000000<F10><F10>" +
        s.snap("run.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_NE(read_text(s.root() / "run.txt").find("No data in your Search criteria !"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.SLT"));
    const std::string menu = read_text(s.root() / "menu.txt");
    // With no list to use, the menu must be back on the ordinary index, with neither a record
    // count nor the choice to turn a list off.
    EXPECT_NE(menu.find("Primary Index : LASTNAME+FIRSTNAME"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Records in List"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Turn off Search List"), std::string::npos) << menu;
}

TEST_F(SearchSession, NumericAndBadFormulasAreRefusedOnTheFormulaScreen) {
    // Three attempts share one session: a formula with a numeric result, one that cannot be parsed
    // and an empty one. <C-BS> clears the line between them, so no attempt inherits the text of
    // the one before.
    s.type(
        "<Enter>SOE"
        "BALANCE+1<F10>" +
        s.snap("numeric.txt") + "<C-BS>BALANCE>)<F10>" + s.snap("bad.txt") + "<C-BS><F10>" +
        s.snap("empty.txt") + "<Esc><Esc>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string numeric = read_text(s.root() / "numeric.txt");
    EXPECT_NE(numeric.find("S e a r c h   F o r m u l a"), std::string::npos) << numeric;
    // The numeric formula leaves the formula screen up, so the refusal itself is recognised by its
    // tone among the sounds recorded.
    EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), "100 15"), r.sounds.end());
    EXPECT_NE(read_text(s.root() / "bad.txt").find("Error : "), std::string::npos);
    // An empty formula with F10 is Esc: back on the search type screen.
    EXPECT_NE(read_text(s.root() / "empty.txt").find("S e a r c h   T y p e"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST_F(SearchSession, SavedEquationThatIsNotLogicalStopsAtTheFirstRecord) {
    // The formula screen would refuse a plain BALANCE, so the saved file is written directly. The
    // field and its type fit the database, which leaves the result of the first evaluation as the
    // place where the search stops.
    s.write_file("CUSTOMER.SRN", "Number\r\n 1 \r\nBALANCE\r\n 4 \r\n 245 , 78 , 0 , 11 , \r\n");
    s.type("<Enter>SRN<F10>" + s.snap("error.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string error = read_text(s.root() / "error.txt");
    EXPECT_NE(error.find("Error : Equation does not evaluate to TRUE/FALSE"), std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.SLT"));
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.WLT"));
}

TEST_F(SearchSession, AWriteProtectedDataDriveIsSaidBeforeTheRun) {
    const fs::path folder = s.root() / "ro";
    fs::create_directories(folder);
    ASSERT_EQ(demo::write_demo_database(read_text(QB_DEMO_CSV_PATH), folder.string()), "");
    // SetUp has already put a demo database here. Emptying the folder leaves the copy on drive D
    // as the only one that can be opened.
    for (const fs::directory_entry& e : fs::directory_iterator(s.data_dir())) fs::remove(e.path());
    s.option("--drive").option("D=" + folder.string() + ":ro");
    s.type("<F4>d<F10><Enter>SOE.T.<F10><F10>" + s.snap("error.txt") + "<Enter>" +
           s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string error = read_text(s.root() / "error.txt");
    EXPECT_NE(error.find("Disk write-protected"), std::string::npos) << error;
    // The write protection must be reported before any record is read, so the progress screen may
    // not have appeared.
    EXPECT_EQ(error.find("S e a r c h   i n   P r o g r e s s"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder / "CUSTOMER.WLT"));
    EXPECT_FALSE(fs::exists(folder / "CUSTOMER.SLT"));
    EXPECT_NE(read_text(s.root() / "menu.txt").find("D:CUSTOMER"), std::string::npos);
}

TEST_F(SearchSession, ASavedSearchNameThatIsALinkIsNotWrittenThrough) {
    const std::string before = read_text(s.data_dir() / "CUSTOMER.DBF");
    // A relative target is resolved from the folder of the link, so CUSTOMER.SRC leads to the data
    // file beside it. A save that followed the link would overwrite the database, which the
    // comparison with the earlier bytes would show.
    fs::create_symlink("CUSTOMER.DBF", s.data_dir() / "CUSTOMER.SRC");
    s.type(
        "<Enter>SCC"
        "TX<Enter>state<Enter><Enter>tx<F10>" +
        s.snap("notice.txt") + "<Enter>" + s.snap("menu.txt") + "<Esc>Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(read_text(s.data_dir() / "CUSTOMER.DBF"), before);
    EXPECT_NE(read_text(s.root() / "notice.txt")
                  .find("CUSTOMER.SRC is not a plain file: the search is not saved."),
              std::string::npos)
        << read_text(s.root() / "notice.txt");
    EXPECT_NE(read_text(s.root() / "menu.txt").find("S e a r c h   O p t i o n s"),
              std::string::npos);
}

TEST_F(SearchSession, AWorkListThatIsALinkIsNotWrittenThrough) {
    const std::string before = read_text(s.data_dir() / "CUSTOMER.DBF");
    fs::create_symlink("CUSTOMER.DBF", s.data_dir() / "CUSTOMER.WLT");
    s.type("<Enter>SOE.T.<F10><F10>" + s.snap("error.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(read_text(s.data_dir() / "CUSTOMER.DBF"), before);
    // The link must be neither followed nor replaced: it is still a link afterwards, and the data
    // file behind it is unchanged.
    EXPECT_TRUE(fs::is_symlink(s.data_dir() / "CUSTOMER.WLT"));
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUSTOMER.SLT"));
    EXPECT_NE(read_text(s.root() / "error.txt")
                  .find("CUSTOMER.WLT is not a plain file: the search list is not written."),
              std::string::npos)
        << read_text(s.root() / "error.txt");
}

}  // namespace
}  // namespace qb::search

// BROWSE in whole QXVIEW sessions on the demo database: the table in index order, paging, CHANGE
// from a row, the browse definition saved, re-designed and loaded back, damaged and foreign
// name.BRW files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/cp437_text.h"
#include "view/tests/run_fixture.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::SessionResult;

constexpr int kLastName = 2;

// A text shorter than the start compares unequal, so short or empty screen rows are no trouble
// here.
bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// Reads names off the screen and out of the baseline rows, so that a test can compare the table
// shown with the order computed from the data.
class Browse : public RunSession {
  protected:
    // The LASTNAME cell of a screen row in the default layout (column 11, 15 wide).
    std::string last_name_on(const std::string& name, int row) const {
        // The offset follows from the columns before it: the mark is 1 wide, CUSTNO 5, and two
        // blanks follow each, so LASTNAME starts at 1 + 3 + 7 = 11. The row must have at least ten
        // bytes, or substr throws.
        return trimmed(row_of(name, row).substr(10, 15));
    }
    // Looks in the rows read before the session, so a name changed by the test still shows its old
    // value here.
    std::string last_name_of(int record) const {
        return field_of(before[static_cast<std::size_t>(record - 1)], kLastName);
    }
    std::string brw() const { return file_bytes(s.data_dir() / "CUSTOMER.BRW"); }
};

TEST_F(Browse, TheTableInIndexOrderAPageDownAndTheLastPage) {
    const std::vector<int> order = name_order();
    s.type("VB" + snap("table.txt") + "<Down><PgDn>" + snap("page2.txt") + "<End>" +
           snap("end.txt") + "<Down>" + snap("past_end.txt") + "<Esc>" + snap("view.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("table.txt", 1).substr(3, 16), "CUSTN  LASTNAME ");
    EXPECT_EQ(row_of("table.txt", 23).substr(0, 6), "BROWSE");
    EXPECT_EQ(row_of("table.txt", 25).substr(0, 73),
              "Change Enter View  Find Locate  Delete UnDelete  Indexes  MainMenu  Other");
    // Records fill screen rows 3 to 22, twenty to a page.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(last_name_on("table.txt", 3 + i),
                  last_name_of(order[static_cast<std::size_t>(i)]))
            << "row " << 3 + i;
    }
    EXPECT_EQ(record_on("table.txt"), order[0]);
    // PgDn: the next twenty records, the cursor on the same row.
    EXPECT_EQ(last_name_on("page2.txt", 3), last_name_of(order[20]));
    // Down had moved the cursor to the second row, order[1]; twenty further on is order[21].
    EXPECT_EQ(record_on("page2.txt"), order[21]);
    // End: the last record on the bottom row; Down there buzzes.
    EXPECT_EQ(last_name_on("end.txt", 22), last_name_of(order.back()));
    // With 300 records the last page starts at order[280].
    EXPECT_EQ(last_name_on("end.txt", 3), last_name_of(order[order.size() - 20]));
    EXPECT_EQ(record_on("end.txt"), order.back());
    EXPECT_EQ(record_on("past_end.txt"), order.back());
    EXPECT_EQ(sounds(r, kBuzzSound), 1);
    EXPECT_EQ(row_of("view.txt", 23).substr(0, 4), "VIEW");
    // Leaving BROWSE hands its current record to VIEW.
    EXPECT_EQ(record_on("view.txt"), order.back());
    expect_rows(before);
}

TEST_F(Browse, ChangeFromARowSavesThatRecordAndItsIndexEntriesOnly) {
    const std::vector<int> order = name_order();
    // CUSTNAME.NDX is left out because its key contains the last name and has to change.
    std::map<std::string, std::string> indexes;
    for (const char* name : {"CUSTBAL.NDX", "CUSTDATE.NDX"})
        indexes[name] = file_bytes(s.data_dir() / name);
    // Two Downs reach order[2]. In CHANGE one Down goes from CUSTNO to LASTNAME, and F10 saves.
    s.type("VB<Down><Down>C" + snap("change.txt") + "<Down>Aardvark<F10>" + snap("back.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("change.txt", 23).substr(0, 6), "CHANGE");
    EXPECT_EQ(record_on("change.txt"), order[2]);
    EXPECT_EQ(row_of("back.txt", 23).substr(0, 6), "BROWSE");
    // The new name sorts elsewhere in the index, yet the cursor stays with the record and not with
    // its old place.
    EXPECT_EQ(record_on("back.txt"), order[2]);
    std::vector<std::string> expected = before;
    std::string& row = expected[static_cast<std::size_t>(order[2] - 1)];
    row = with_field(row, kLastName, "Aardvark");
    expect_rows(expected);
    expect_indexes_sound();
    // The indexes whose keys did not change were not written.
    for (const auto& [name, bytes] : indexes) EXPECT_EQ(file_bytes(s.data_dir() / name), bytes);
}

TEST_F(Browse, ARearrangedDefinitionIsSavedAndLoadedBack) {
    // Re-arrange: the Marked column deleted, the rest saved; F8 the default again; F7 the file.
    s.type("VBOR<F5>" + snap("deleted.txt") + "<F9><F8>" + snap("default.txt") + "<F7>" +
           snap("reloaded.txt") + "<F10>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("deleted.txt", 23).substr(0, 18), "BROWSE:RE-ARRANGE ");
    EXPECT_EQ(row_of("deleted.txt", 25).substr(0, 60),
              "F2Width  F3Insert  F4Move  F5Delete  F7Re-load  F8Re-Design ");
    const std::string saved = brw();
    // The second line counts the columns. In a column's line come its screen column, field number,
    // width and window width. With the mark gone CUSTNO starts at 1, and LASTNAME at 1 + 5 + 2 =
    // 8.
    EXPECT_EQ(saved.substr(0, 51), "Default Browse definition\r\n12\r\n1 1 5 5\r\n8 2 15 15\r\n");
    // The mark column is back and takes the first three positions; the reloaded file has none, so
    // CUSTN starts the row there.
    EXPECT_EQ(row_of("default.txt", 1).substr(3, 6), "CUSTN ");
    EXPECT_EQ(row_of("reloaded.txt", 1).substr(0, 6), "CUSTN ");
    // A later session starts with the saved definition; a single column is never saved.
    s.type("VB" + snap("later.txt") + "OR<F5><F5><F5><F5><F5><F5><F5><F5><F5><F5><F5>" +
           snap("one.txt") + "<F9><F10>M");
    r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("later.txt", 1).substr(0, 6), "CUSTN ");
    // Eleven F5 leave one of the twelve columns, so F9 beeps and the saved file keeps its bytes.
    EXPECT_EQ(sounds(r, kBeepSound), 1);
    EXPECT_EQ(brw(), saved);
    expect_rows(before);
}

TEST_F(Browse, AColumnNarrowerThanItsFieldWrapsOntoFurtherLines) {
    // Field number -1 stands for the record number. LASTNAME keeps its width of 15 but gets a
    // window of 5, so it needs three lines.
    s.write_file("CUSTOMER.BRW", "Two columns\r\n2\r\n1 -1 5 5\r\n8 2 15 5\r\n");
    const std::vector<int> order = name_order();
    s.type("VB" + snap("wrapped.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    std::string name = last_name_of(order[0]);
    // Padded to the full width so that the pieces at 5 and 10 exist for a short name too.
    name.resize(15, ' ');
    EXPECT_EQ(row_of("wrapped.txt", 1).substr(0, 12), "Rec.N  LASTN");
    // The record number is right-aligned in five: record 42 gives three blanks, 42, the gap of
    // two, then the first piece of the name.
    EXPECT_EQ(row_of("wrapped.txt", 3).substr(0, 12),
              std::string(5 - std::to_string(order[0]).size(), ' ') + std::to_string(order[0]) +
                  "  " + name.substr(0, 5));
    EXPECT_EQ(row_of("wrapped.txt", 4).substr(7, 5), name.substr(5, 5));
    EXPECT_EQ(row_of("wrapped.txt", 5).substr(7, 5), name.substr(10, 5));
    // Three lines a record: six records on the screen.
    EXPECT_NE(trimmed(row_of("wrapped.txt", 18)), "");
    // The sixth record starts on row 3 + 5 * 3 = 18 and ends on row 20. The two rows left cannot
    // hold a whole record.
    EXPECT_EQ(trimmed(row_of("wrapped.txt", 21)), "");
}

// The first case is no definition at all, the second announces two columns but lists one, and the
// third reaches its text through a symbolic link.
TEST_F(Browse, ADamagedOrForeignFileIsTreatedAsMissingAndNeverOverwritten) {
    struct Case {
        const char* what;
        bool link;
    } cases[] = {{"not a browse definition\r\n", false},
                 {"Default\r\n2\r\n1 1 5 5\r\n", false},
                 {"Default Browse definition\r\n1\r\n1 1 5 5\r\n", true}};
    for (const Case& c : cases) {
        // Removing a link leaves its target in place, so both names are cleared before each case.
        fs::remove(s.data_dir() / "CUSTOMER.BRW");
        fs::remove(s.data_dir() / "OTHER.TXT");
        if (c.link) {
            s.write_file("OTHER.TXT", c.what);
            fs::create_symlink("OTHER.TXT", s.data_dir() / "CUSTOMER.BRW");
        } else {
            s.write_file("CUSTOMER.BRW", c.what);
        }
        s.type("VB" + snap("table.txt") + "OR<F9><F10>M");
        const SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 3) << r.error_text;
        EXPECT_EQ(row_of("table.txt", 1).substr(3, 6), "CUSTN ") << c.what;  // the default
        EXPECT_EQ(sounds(r, kBeepSound), 2) << c.what;  // on loading, and the refused save
        EXPECT_EQ(file_bytes(s.data_dir() / (c.link ? "OTHER.TXT" : "CUSTOMER.BRW")), c.what);
        // Comparing bytes alone would miss a save that put a new file in place of the link, so the
        // link itself is checked as well.
        EXPECT_EQ(fs::is_symlink(s.data_dir() / "CUSTOMER.BRW"), c.link);
    }
}

TEST_F(Browse, DeleteUndeleteAndLocateWorkOnTheCurrentRow) {
    const std::vector<int> order = name_order();
    // Collected in index order, because Locate runs through the records in that order and has to
    // stop at them one after the other.
    std::vector<int> smiths;
    for (int r : order) {
        if (upper(last_name_of(r)).find("SMITH") != std::string::npos) smiths.push_back(r);
    }
    ASSERT_GE(smiths.size(), 2u);
    s.type("VB<Down>D" + snap("deleted.txt") + "<Down>D<Up>U" + snap("undeleted.txt") +
           "LSMITH<Enter><Down><Space><F10>" + snap("found.txt") + "<F10>" + snap("next.txt") +
           "<F9>M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The mark takes three bytes in the UTF-8 screen text, hence the length of 3 for one column.
    EXPECT_EQ(row_of("deleted.txt", 4).substr(0, 3), "\u2666");  // character 4: the mark
    EXPECT_NE(row_of("deleted.txt", 23).find("DEL"), std::string::npos);
    EXPECT_EQ(row_of("undeleted.txt", 4).substr(0, 1), " ");
    // The second D marked order[2] on row 5; Up and U then recalled only order[1] on row 4.
    EXPECT_EQ(row_of("undeleted.txt", 5).substr(0, 3), "\u2666");
    EXPECT_EQ(record_on("found.txt"), smiths[0]);
    EXPECT_EQ(row_of("found.txt", 23).substr(0, 6), "BROWSE");
    EXPECT_EQ(row_of("found.txt", 24).substr(0, 13), "F9Exit Locate");
    // In Locate mode F10 goes on to the next match.
    EXPECT_EQ(record_on("next.txt"), smiths[1]);
    std::vector<std::string> expected = before;
    // Position 0 of a row is the deletion mark, and order[2] is the one record left deleted.
    expected[static_cast<std::size_t>(order[2] - 1)][0] = '*';
    expect_rows(expected);
}

TEST_F(Browse, AnEndOfTheOrderTurnsTheDirectionAndEndsLocateMode) {
    const std::vector<int> order = name_order();
    s.type("VBLSMITH<Enter><Down><Space><F10>" + snap("found.txt") + "<End>" + snap("end.txt") +
           "<Down>" + snap("past_end.txt") + "<F10>" + snap("no_locate.txt") + "<Home><Up>" +
           snap("before_start.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("found.txt", 24).substr(0, 13), "F9Exit Locate");
    // Jumping to the last record does not end Locate mode; the Down that fails there does.
    EXPECT_EQ(row_of("end.txt", 24).substr(0, 13), "F9Exit Locate");
    struct Case {
        const char* snap;
        int record;
        char direction;
    } cases[] = {{"past_end.txt", order.back(), 'R'},
                 {"no_locate.txt", order.back(), 'R'},
                 {"before_start.txt", order.front(), 'F'}};
    for (const Case& c : cases) {
        EXPECT_EQ(row_of(c.snap, 23).substr(0, 6), "BROWSE") << c.snap;
        EXPECT_EQ(record_on(c.snap), c.record) << c.snap;
        // The last character of row 23 is the direction, R after running into the end and F after
        // running into the start.
        EXPECT_EQ(row_of(c.snap, 23).back(), c.direction) << c.snap;
        EXPECT_EQ(trimmed(row_of(c.snap, 24)), "") << c.snap;  // Locate mode is over
    }
    EXPECT_EQ(sounds(r, kBuzzSound), 3);  // Down at the end, F10 outside Locate mode, Up
    expect_rows(before);
}

// H hops forward from the second record until the order ends, and Z hops back to its start. Both
// ends buzz and turn the direction.
TEST_F(Browse, HopRunsToTheEndOfTheOrderAndBack) {
    const std::vector<int> order = name_order();
    s.type("VB<Down>OH" + snap("end.txt") + "Z" + snap("start.txt") + "OM");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("end.txt", 23).substr(0, 6), "BROWSE");
    EXPECT_EQ(record_on("end.txt"), order.back());
    // The hop leaves the last record on the top row, whereas the End key puts it on the bottom row
    // under a full page.
    EXPECT_EQ(last_name_on("end.txt", 3), last_name_of(order.back()));
    EXPECT_EQ(row_of("end.txt", 23).back(), 'R');
    EXPECT_EQ(record_on("start.txt"), order.front());
    // Back at the start the page is filled again, with the second record on row 4.
    EXPECT_EQ(last_name_on("start.txt", 4), last_name_of(order[1]));
    EXPECT_EQ(row_of("start.txt", 23).back(), 'F');
    EXPECT_EQ(sounds(r, kBuzzSound), 2);
    expect_rows(before);
}

TEST_F(Browse, WidthInsertAndMoveRearrangeTheColumnsThatAreSaved) {
    const std::vector<int> order = name_order();
    // LASTNAME: 16 wide in a window of 5; FIRSTNAME inserted after it; LASTNAME moved first.
    s.type(
        "VBOR<Right><Right><F2><Left><Left><Left><Left><Left><Left><Left><Left><Left><Left>"
        "<Up>" +
        snap("width.txt") + "<Enter><F3>" + snap("insert.txt") + "<Down><Down><Space><F10>" +
        "<F4><Left>" + snap("move.txt") + "<Left><Enter><F9><F10>" + snap("table.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_TRUE(starts_with(row_of("width.txt", 24), "Adjust width by using ↑ and ↓"));
    // Ten Lefts narrow the window from 15 to 5, and Up widens the column from 15 to 16.
    EXPECT_TRUE(starts_with(row_of("width.txt", 25),
                            " Width : 16  Window width : 5   Press Enter when done"));
    EXPECT_TRUE(starts_with(row_of("insert.txt", 24), "Select Browse mode field(s)"));
    EXPECT_TRUE(starts_with(row_of("move.txt", 24), "Select destination and press Enter"));
    // One column more than the default thirteen. Each start is the one before plus its window and
    // two blanks: 1 + 5 + 2 = 8 for the mark (-2), 8 + 1 + 2 = 11 for CUSTNO. Field 3 stands twice
    // because FIRSTNAME was inserted beside the one already there.
    EXPECT_TRUE(
        starts_with(brw(),
                    "Default Browse definition\r\n14\r\n1 2 16 5\r\n8 -2 1 1\r\n11 1 5 5\r\n"
                    "18 3 12 12\r\n32 3 12 12\r\n46 4 28 28\r\n"))
        << brw();
    // Four lines a record: the last name in pieces of five down the first column.
    const std::string name = last_name_of(order[0]) + std::string(16, ' ');
    // Sixteen characters in a window of five take four lines, the last for the sixteenth character
    // alone. The blanks added to the name keep the piece at 15 within the string.
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(row_of("table.txt", 3 + line).substr(0, 5),
                  name.substr(static_cast<std::size_t>(line) * 5, 5))
            << line;
    }
    EXPECT_EQ(row_of("table.txt", 1).substr(0, 5), "LASTN");
    // With four lines to a record, the second starts on row 3 + 4 = 7.
    EXPECT_EQ(row_of("table.txt", 7).substr(0, 5), last_name_of(order[1]).substr(0, 5));
    expect_rows(before);
}

TEST_F(Browse, ADisplayModeThatHidesEveryRecordLeavesForViewWithNoRecord) {
    s.type("VBODD" + snap("none.txt") + "ODAOM");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("none.txt", 23).substr(0, 4), "VIEW");
    EXPECT_NE(row_of("none.txt", 23).find(" DELETED "), std::string::npos);
    // Row 23 still carries its record label, now with no record; a missing label would give -1.
    EXPECT_EQ(record_on("none.txt"), 0);
    EXPECT_EQ(sounds(r, kBuzzSound), 1);  // the end of the order reached
    EXPECT_EQ(sounds(r, kBeepSound), 1);  // and nothing to browse
    expect_rows(before);
}

// B is typed at the main menu without V before it, so Esc has no VIEW to return to and leads to
// the menu, unlike in the sessions that start with VB.
TEST_F(Browse, EscOrMLeaveForTheMainMenuWhenBrowseWasNotEnteredFromView) {
    s.type("B" + snap("direct.txt") + "<Esc>" + snap("menu.txt"));
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("direct.txt", 23).substr(0, 6), "BROWSE");
    EXPECT_TRUE(shows("menu.txt", "M A I N   M E N U"));
}

}  // namespace
}  // namespace qb::view::testing

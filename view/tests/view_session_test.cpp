// Whole QXVIEW sessions through the launcher, from the main menu, on the demo database: the
// record screen, moving through the records, finding, changing, entering, deleting.  After each
// session python3-dbfread reads the data file and the index checker walks every index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_database.h"
#include "tests/session_helper.h"
#include "view/tests/run_fixture.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

// Bits that are joined with | for the flags of change_settings. kUnique alone (1) has a duplicate
// key refused outright; kUnique | kConfirm (3) has the program ask first, and Y then keeps the
// duplicate.
constexpr std::uint16_t kUnique = 1, kConfirm = 2;

// The tests share one pattern: keys are queued with s.type, s.run plays the whole session, and
// only afterwards are the snapshots and the data file examined. Expected rows are built from
// before, the rows as they stood ahead of the session, so a test names only what its keys should
// have altered and an unwanted change elsewhere in the file also fails it.
class ViewSession : public RunSession {
  protected:
    // The rows before with some fields of some records replaced (record number -> field ->
    // value).
    static std::vector<std::string> with_changes(
        std::vector<std::string> rows, const std::map<int, std::map<int, std::string>>& changes) {
        // Record numbers count from 1 and the vector from 0, so record 6 is rows[5]; a record
        // number of 0 is not allowed here. rows came in by value, so before itself stays unaltered
        // and can serve as the base again after a second session.
        for (const auto& [record, fields] : changes) {
            std::string& row = rows[static_cast<std::size_t>(record - 1)];
            for (const auto& [field, value] : fields) row = with_field(row, field, value);
        }
        return rows;
    }
};

// The status line as laid out: the frame character with the words at their columns.
std::string status_line(const std::map<int, std::string>& words) {
    // One string per screen column, not one per byte: the frame character takes three bytes in
    // UTF-8, so a plain 80-byte string could not be addressed by column.
    std::vector<std::string> cells(80, "\u2550");  // character 205 of code page 437
    for (const auto& [column, word] : words) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            // Columns count from 1: " Page : 1" at column 60 fills cells 59 to 67, and "F" at
            // column 80 the last cell. Words must be ASCII, one byte to a column, and must end by
            // column 80, since nothing here clips them.
            cells[static_cast<std::size_t>(column - 1) + i] = std::string(1, word[i]);
        }
    }
    std::string line;
    for (const std::string& c : cells) line += c;
    return line;
}

// Leaving with M puts the session back in the main menu, where its keys run out; runs that end
// this way give exit code 3, while a run that quits the menu with Q gives 0.
TEST_F(ViewSession, TheFirstRecordInIndexOrderAndTheStatusLine) {
    const std::vector<int> order = name_order();
    s.type("V" + snap("first.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    const int first = order[0];
    // The whole line is compared, not just the words in it, so a stray marker or mode name between
    // them fails the test too. The number follows three blanks and is not padded to a width.
    EXPECT_EQ(row_of("first.txt", 23), status_line({{1, "VIEW"},
                                                    {25, " Record :   " + std::to_string(first)},
                                                    {60, " Page : 1"},
                                                    {80, "F"}}));
    // order holds record numbers, so the row of record first is before[first - 1]. Field 2 is
    // LASTNAME; field 1, CUSTNO, carries the deletion mark in front of it.
    EXPECT_NE(row_of("first.txt", 2).find(field_of(before[static_cast<std::size_t>(first - 1)], 2)),
              std::string::npos);
    // The label is 25 characters long, so a value begins at column 26. Other tests cut it out with
    // substr(25, 15).
    EXPECT_EQ(row_of("first.txt", 2).substr(0, 25), "   2 LASTNAME          : ");
    EXPECT_EQ(row_of("first.txt", 25).substr(0, 78),
              "Change Enter Browse  Find Locate  Delete UnDelete  Indexes  MainMenu Other    ");
    EXPECT_TRUE(r.shows("M A I N   M E N U")) << r.screen_text();
    expect_rows(before);
}

TEST_F(ViewSession, MovingThroughTheIndexOrder) {
    const std::vector<int> order = name_order();
    const int n = static_cast<int>(order.size());
    // The steps form one chain: each starts at the record the one before it left, so a row cannot
    // be moved or dropped without working out those after it. Space repeats the last direction:
    // after Up it goes from 1 to 0, and after End, which sets R, from n - 1 to n - 2. Tab goes ten
    // records on and Shift-Tab ten back.
    struct Step {
        const char* keys;
        int position;  // in index order, 0-based
        const char* direction;
    } steps[] = {
        {"<Down>", 1, "F"},    {"<Down>", 2, "F"},      {"<Up>", 1, "R"},   {"<Space>", 0, "R"},
        {"<End>", n - 1, "R"}, {"<Space>", n - 2, "R"}, {"<Home>", 0, "F"}, {"<Tab>", 10, "F"},
        {"<S-Tab>", 0, "F"},   {"<Up>", 0, "F"},  // the buzz at the first record, turning forward
    };
    s.type("V");
    int i = 0;
    for (const Step& step : steps) {
        s.type(std::string(step.keys) + snap("step" + std::to_string(i++) + ".txt"));
    }
    // The second command line stays up after a jump, so S and J need no new O; the last O returns
    // to the first line. From the last record, position n - 1, a skip of -3 lands on n - 4, which
    // is 296 with 300 records. X is no choice of Jump: it buzzes, and Esc leaves the record where
    // it was.
    s.type("OJL" + snap("jump_last.txt") + "S-3<Enter>" + snap("skip.txt") + "JF" +
           snap("jump_first.txt") + "JX<Esc>" + snap("jump_other.txt") + "O");
    s.type("<PgDn>" + snap("page.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    i = 0;
    for (const Step& step : steps) {
        const std::string name = "step" + std::to_string(i++) + ".txt";
        EXPECT_EQ(record_on(name), order[static_cast<std::size_t>(step.position)])
            << step.keys << " " << name;
        // The direction is a single ASCII byte in column 80, so it can be taken as the last byte
        // of the row although the frame characters before it are three bytes each.
        EXPECT_EQ(row_of(name, 23).substr(row_of(name, 23).size() - 1), step.direction) << name;
    }
    EXPECT_EQ(record_on("jump_last.txt"), order[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(record_on("jump_first.txt"), order[0]);
    EXPECT_EQ(record_on("jump_other.txt"), order[0]);
    EXPECT_NE(row_of("jump_last.txt", 25).find("Replace   Display mode   Hop  Skip  Jump   Other"),
              std::string::npos);
    EXPECT_EQ(record_on("skip.txt"), order[static_cast<std::size_t>(n - 4)]);
    EXPECT_EQ(row_of("skip.txt", 23).back(), 'R');
    // One page only: PgDn buzzes and the page stays.
    EXPECT_NE(row_of("page.txt", 23).find(" Page : 1"), std::string::npos);
    // The exact count also shows that none of the moves that should succeed made a buzz.
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), kBuzzSound), 3);  // Up, JX, PgDn
    expect_rows(before);
    expect_indexes_sound();
}

TEST_F(ViewSession, FindByKeyAndByRecordNumber) {
    const std::vector<int> order = name_order();
    // The first key not below "Smith", found from the end of the order.
    std::size_t smith = 0;
    while (field_of(before[static_cast<std::size_t>(order[smith] - 1)], 2) < "Smith") ++smith;
    // Starting from the last record makes Find go back in the order, so a search that only ran
    // forward from the current record would not reach Smith. The Down afterwards shows that the
    // position in the index moved along with the record on the screen.
    s.type("V<End>F" + snap("key_prompt.txt") + "Smith<Enter>" + snap("smith.txt") + "<Down>" +
           snap("after_smith.txt"));
    // ZZZ sorts after the last key in the file, so no key is at or above it; the session then
    // rests on the last record with the direction turned to R.
    s.type("FZZZ<Enter>" + snap("past_last.txt"));
    // Record-number order: the number itself, a number beyond the file asks again.
    s.type("IA" + snap("by_number.txt") + "F" + snap("number_prompt.txt") + "999<Enter>150<Enter>" +
           snap("record150.txt") + "<Down>" + snap("record151.txt") + "F<Enter>" +
           snap("kept.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("key_prompt.txt", 24).substr(0, 27), "Which LASTNAME+FIRSTNAME : ");
    // order[smith] is the first of the Smiths in name order, not just some record of that name.
    EXPECT_EQ(record_on("smith.txt"), order[smith]);
    EXPECT_EQ(record_on("after_smith.txt"), order[smith + 1]);  // stepping goes on from there
    EXPECT_EQ(record_on("past_last.txt"), order.back());
    EXPECT_EQ(row_of("past_last.txt", 23).back(), 'R');
    EXPECT_EQ(row_of("number_prompt.txt", 25).substr(0, 22), "Which RECORD NUMBER : ");
    EXPECT_EQ(record_on("record150.txt"), 150);
    EXPECT_EQ(record_on("record151.txt"), 151);
    // Enter on an empty prompt keeps the current record: 151, which the Down from 150 had reached.
    EXPECT_EQ(record_on("kept.txt"), 151);
    // A lower bound only, so a further buzz in this session does not fail the test.
    EXPECT_GE(std::count(r.sounds.begin(), r.sounds.end(), kBuzzSound), 2);
    expect_rows(before);
}

TEST_F(ViewSession, ChangeSavesTheTypedValueAndMovesTheKey) {
    const std::vector<int> order = name_order();
    const int record = order[0];
    // Editing begins in the first field, so three Downs reach field 4, COMPANY. The typed text
    // replaces the whole old value; nothing of a longer old name may be left behind it.
    s.type("VC" + snap("change.txt") + "<Down><Down><Down>Acme Test Co<F10>" + snap("saved.txt"));
    // A key field: the record moves to the end of the name order.
    s.type("C<Down>Zzyzx<F10>" + snap("moved.txt") + "<Down>" + snap("at_end.txt") + "<Up>" +
           snap("before_it.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("change.txt", 23).substr(0, 6), "CHANGE");
    EXPECT_EQ(row_of("change.txt", 25).substr(0, 20), "F6Calc  F7Toggle Rec");
    EXPECT_EQ(row_of("saved.txt", 23).substr(0, 4), "VIEW");
    EXPECT_EQ(record_on("saved.txt"), record);
    EXPECT_NE(row_of("saved.txt", 4).find("Acme Test Co"), std::string::npos);
    // The changed record stays on the screen although its key now sorts last. Its place in the
    // index has to be found anew: Down from there meets the end, and Up leads to the record that
    // was last before the change.
    EXPECT_EQ(record_on("moved.txt"), record);
    EXPECT_EQ(record_on("at_end.txt"), record);  // the buzz: nothing after it
    EXPECT_EQ(record_on("before_it.txt"), order.back());
    // Both changes belong to the same record: its number does not alter when its key moves, only
    // its place in the name index.
    expect_rows(with_changes(before, {{record, {{2, "Zzyzx"}, {4, "Acme Test Co"}}}}));
    expect_indexes_sound();
    EXPECT_TRUE(r.shows("M A I N   M E N U"));
}

TEST_F(ViewSession, AChangeThatTouchesNoKeyWritesNoIndexPage) {
    std::map<std::string, std::string> indexes;
    // Copied ahead of the session and compared byte for byte afterwards. A check of the index
    // structure alone would also pass if the key had been taken out and put back, leaving a valid
    // but different file.
    for (const char* name : kIndexFiles) indexes[name] = file_bytes(s.data_dir() / name);
    s.type("VC<Down><Down><Down>Other Company<F10>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    for (const char* name : kIndexFiles)
        EXPECT_EQ(file_bytes(s.data_dir() / name), indexes[name]) << name;
    expect_rows(with_changes(before, {{name_order()[0], {{4, "Other Company"}}}}));
}

TEST_F(ViewSession, EnterThreeRecordsWithPreviousValuesAndTodaysDate) {
    s.type("E" + snap("enter.txt"));
    // Twelve values and one bare Enter for the thirteenth field, the memo. The Enter on the last
    // field ends the record and brings up the prompt of prompt.txt, where one more Enter opens the
    // next blank record.
    s.type(
        "901<Enter>Newman<Enter>Ann<Enter>Acme<Enter>1 Main St<Enter>Boston<Enter>MA<Enter>"
        "02101<Enter>(617) 555-0101<Enter>01021990<Enter>12.5<Enter>T<Enter><Enter>" +
        snap("prompt.txt") + "<Enter>" + snap("second.txt"));
    // F4: every value of the record before; then two fields typed over.
    s.type("<F4>902<Enter><Enter>Bob<F10><Enter>");
    // F3: this field from the record before; F9: today's date.
    s.type("903<Enter><F3>Cy<Enter><Enter><Enter><Enter><Enter><Enter><Enter><F9>" +
           snap("today.txt") + "<F10>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("enter.txt", 23).substr(0, 5), "ENTER");
    // The demo file has 300 records, so the first new one is shown as 301 before it has been
    // saved.
    EXPECT_EQ(record_on("enter.txt"), 301);
    EXPECT_EQ(row_of("enter.txt", 25).substr(0, 27), "F3Prev Entry F4Prev Record ");
    EXPECT_EQ(row_of("prompt.txt", 25).substr(0, 66),
              "ENTER-next record   Change record   View   Browse   MainMenu      ");
    EXPECT_EQ(record_on("second.txt"), 302);
    // Field 10 stands on screen row 10. F9 fills it in the form the screen uses, while the row
    // read from the data file has the year first.
    EXPECT_NE(row_of("today.txt", 10).find("01/15/2026"), std::string::npos);
    std::vector<std::string> expected = before;
    // The leading blank is the deletion mark. The values are compared as stored: 12.5 has become
    // 12.50, and the date typed month first is kept year first.
    expected.push_back(
        " 901|Newman|Ann|Acme|1 Main St|Boston|MA|02101|(617) 555-0101|19900102|12.50|T|");
    // F4 copied the whole record before and left the cursor in the first field, so 902 and Bob are
    // the only differences from the row above.
    expected.push_back(
        " 902|Newman|Bob|Acme|1 Main St|Boston|MA|02101|(617) 555-0101|19900102|12.50|T|");
    // F3 copied only LASTNAME and moved on by itself, which is why Cy follows it without an Enter.
    // The seven Enters after Cy lead from field 3 to field 10, the date, and leave the fields
    // between them empty.
    expected.push_back(" 903|Newman|Cy|||||||20260115|||");
    expect_rows(expected);
    expect_indexes_sound();
    EXPECT_TRUE(r.shows("M A I N   M E N U"));
}

TEST_F(ViewSession, TheFirstNewRecordsPreviousValuesAreTheLastRecordOnFile) {
    s.type("E<F4>999<F10>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    std::vector<std::string> expected = before;
    // The first four characters of a row are the deletion mark and the three digits of CUSTNO, so
    // substr(4) starts at the bar after the number.
    expected.push_back(" 999" + before.back().substr(4));  // record 300 but for CUSTNO
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(ViewSession, RestartForgetAndTheMainMenuKeyLeaveTheFileAsItWas) {
    // F8 asks before it blanks the form, and its default is N, so Y has to be typed. Esc on the
    // new record then offers ways to leave without saving; V takes the one to VIEW, where the next
    // line of keys goes on.
    s.type("E905<Enter>Temp<F8>" + snap("sure.txt") + "Y" + snap("blank.txt") + "<Esc>" +
           snap("forget.txt") + "V" + snap("view.txt"));
    s.type("C<Down><Down><Down>Forgotten<Esc>M");  // Forget, then the main menu
    s.type("VC<Down><Down><Down>Gone<A-F10>");     // the main-menu key while editing
    s.type("VC<Down><Down><Down>Kept<Esc><Esc>" + snap("kept.txt") + "M");  // Esc Esc saves
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_NE(row_of("sure.txt", 25).find("Are you sure?  [Y/N] : N"), std::string::npos);
    EXPECT_EQ(row_of("blank.txt", 1).find("905"), std::string::npos);
    EXPECT_EQ(row_of("blank.txt", 2).find("Temp"), std::string::npos);
    EXPECT_EQ(row_of("forget.txt", 25).substr(0, 65),
              "Do not save record and go to :  View data  Browse  MainMenu      ");
    EXPECT_EQ(row_of("view.txt", 23).substr(0, 4), "VIEW");
    EXPECT_EQ(row_of("kept.txt", 23).substr(0, 4), "VIEW");
    // Of the four values typed, Temp, Forgotten, Gone and Kept, only the last may be in the file.
    // The row count is compared as well, so the abandoned new record must not have been appended.
    expect_rows(with_changes(before, {{name_order()[0], {{4, "Kept"}}}}));
    expect_indexes_sound();
}

TEST_F(ViewSession, DeleteAndUndeleteWithTheMarker) {
    const std::vector<int> order = name_order();
    // The first record is deleted and restored, then the second is deleted for good, so just one
    // mark is left in the file. Coming back with Up shows that the mark was read from the record
    // again and is not left over from the key press.
    s.type("VD" + snap("deleted.txt") + "<Down>" + snap("next.txt") + "<Up>" + snap("back.txt") +
           "U" + snap("undeleted.txt") + "<Down>D");
    // The mode is chosen while the deleted second record is current. That record is hidden now, so
    // the session goes to the first visible one, order[0].
    s.type("ODN" + snap("notdel.txt") + "<Home>" + snap("home.txt") + "DA" + snap("all.txt") +
           "OM");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // DEL counts only between "Record :" and "Page", because the mode name NOTDEL contains the
    // same three letters. If "Record :" is absent, at is npos and the answer is false.
    auto marker = [&](const std::string& name) {
        // Column 45 of the status line: the frame character is three bytes in the snapshot.
        const std::string line = row_of(name, 23);
        const std::size_t at = line.find("Record :");
        return line.find("DEL", at) != std::string::npos &&
               line.find("DEL", at) < line.find("Page");
    };
    EXPECT_TRUE(marker("deleted.txt"));
    EXPECT_FALSE(marker("next.txt"));
    EXPECT_TRUE(marker("back.txt"));
    EXPECT_FALSE(marker("undeleted.txt"));
    // Not deleted: the deleted second record is passed over.
    EXPECT_NE(row_of("notdel.txt", 23).find(" NOTDEL "), std::string::npos);
    EXPECT_EQ(record_on("notdel.txt"), order[0]);
    EXPECT_EQ(record_on("home.txt"), order[0]);
    EXPECT_EQ(row_of("all.txt", 23).find(" NOTDEL "), std::string::npos);
    std::vector<std::string> expected = before;
    // The first character of a row is the deletion mark, blank or *. A deleted record stays in its
    // place in the file, so the number of rows does not change.
    expected[static_cast<std::size_t>(order[1] - 1)][0] = '*';
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(ViewSession, AUniqueIndexRefusesADuplicateWithOrWithoutTheQuestion) {
    // Record 1 is Robinson Edward; records 2 and 6 share the name Long Michael.
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.index = 1, .flags = kUnique});
    // The new record gets the key of record 1. After the refusal, Enter leads back to the entry
    // form rather than to the prompt for the next record, and Esc M then drops the record.
    s.type("E1<Enter>Robinson<Enter>Edward<F10>" + snap("refused.txt") + "<Enter>" +
           snap("back.txt") + "<Esc>M");
    // A record keeping a key it shares with another is no conflict.
    s.type("VIAF6<Enter>C<Down><Down><Down>Shared Co<F10>" + snap("kept.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("refused.txt", 24).substr(0, 51),
              "Key for CUSTNAME : LASTNAME+FIRSTNAME is not unique");
    EXPECT_EQ(row_of("refused.txt", 25).substr(0, 23), "Press Enter to Continue");
    EXPECT_EQ(row_of("back.txt", 23).substr(0, 5), "ENTER");
    EXPECT_EQ(record_on("kept.txt"), 6);
    EXPECT_NE(std::count(r.sounds.begin(), r.sounds.end(), kBeepSound), 0);
    // Record 6 was saved although record 2 has the same key, since its own key did not change. The
    // refused new record must not show up as an extra row.
    expect_rows(with_changes(before, {{6, {{4, "Shared Co"}}}}));

    // With the question allowed, N refuses and Y keeps the duplicate.
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.index = 1, .flags = kUnique | kConfirm});
    // N leads back to the form with the values still in it, so a second F10 is enough to raise the
    // question again, and Y answers it.
    s.type("E1<Enter>Robinson<Enter>Edward<F10>" + snap("ask.txt") + "N" + snap("no.txt") +
           "<F10>Y" + snap("yes.txt") + "M");
    r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("ask.txt", 25).substr(0, 34), "Allow the duplicate key  [Y/N] : N");
    EXPECT_EQ(row_of("no.txt", 23).substr(0, 5), "ENTER");
    EXPECT_EQ(row_of("yes.txt", 25).substr(0, 17), "ENTER-next record");
    // The second session worked on the file the first one left, so the change to record 6 has to
    // be part of the expected rows again.
    std::vector<std::string> expected = with_changes(before, {{6, {{4, "Shared Co"}}}});
    expected.push_back(" 1|Robinson|Edward||||||||||");
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(ViewSession, AKeyLongerThanTheKeyLengthIsCutForTheCheckAndTheSave) {
    // A fourth index over the names, ten characters long, unique.
    ASSERT_EQ(write_index(s.data_dir() / "SHORT.NDX", s.data_dir() / "CUSTOMER.DBF",
                          "LASTNAME+FIRSTNAME", 10),
              "");
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.index = 4, .flags = kUnique, .name = "SHORT"});
    // "Robinson  E..." cut to ten characters is record 1's key: refused.
    s.type("E1<Enter>Robinson<Enter>Eve<F10>" + snap("refused.txt") + "<Enter>");
    // "Robinsonia" is new within ten characters.
    s.type("<Up>Robinsonia<F10>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("refused.txt", 24).substr(0, 48),
              "Key for SHORT : LASTNAME+FIRSTNAME is not unique");
    // F10 was pressed in FIRSTNAME, so after the refusal one Up reaches LASTNAME. Eve could stay
    // as typed: Robinsonia fills all ten characters of the key, and the first name no longer
    // counts.
    std::vector<std::string> expected = before;
    expected.push_back(" 1|Robinsonia|Eve||||||||||");
    expect_rows(expected);
    expect_indexes_sound();
    IndexCheck cut = check_index_file(s.data_dir() / "SHORT.NDX", s.data_dir() / "CUSTOMER.DBF");
    EXPECT_TRUE(cut.sound) << cut.report;
    // The 300 demo records and the one saved new record; the refused attempt must have left no
    // entry behind.
    EXPECT_EQ(cut.entries, 301u);
}

TEST_F(ViewSession, ASearchListRefusesEnterAndFindAndAnEmptyListHasNoRecord) {
    // The numbers are out of order on purpose of the check: 5, 3, 9 tells the list's own order
    // from record-number order, in which 3 would come first.
    write_search_list(s.data_dir() / "CUSTOMER.SLT", {5, 3, 9});
    s.type("VIE" + snap("list.txt") + "<Down>" + snap("second.txt") + "<End>" + snap("last.txt") +
           "EF" + snap("refused.txt"));
    // Record Number chosen while the list is in use: the list stays on disk, not in use.
    s.type("IA" + snap("numbers.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The position is in bytes: four for VIEW in columns 1 to 4 and three for each of the eight
    // frame characters in columns 5 to 12, which makes 28 for column 13.
    EXPECT_EQ(row_of("list.txt", 23).find("SEARCH LIST"),
              4u + 8 * 3);  // column 13: "VIEW", 8 frames
    EXPECT_EQ(record_on("list.txt"), 5);
    EXPECT_EQ(record_on("second.txt"), 3);
    EXPECT_EQ(record_on("last.txt"), 9);
    // E and F each buzz and leave the session in VIEW on the record it had.
    EXPECT_EQ(record_on("refused.txt"), 9);
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), kBuzzSound), 2);  // E and F
    EXPECT_EQ(row_of("numbers.txt", 23).find("SEARCH LIST"), std::string::npos);
    EXPECT_EQ(record_on("numbers.txt"), 1);
    EXPECT_TRUE(fs::exists(s.data_dir() / "CUSTOMER.SLT"));

    write_search_list(s.data_dir() / "CUSTOMER.SLT", {});
    // With no entries in the list, choosing it, Home and End each buzz, and record_on gives 0, the
    // value for no record.
    s.type("VIE" + snap("empty.txt") + "<Home>" + snap("home.txt") + "<End>M");
    r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(record_on("home.txt"), 0);
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), kBuzzSound),
              3);  // choosing it, Home, End
    expect_rows(before);
}

TEST_F(ViewSession, DisplayModeDeletedWithoutDeletedRecordsRunsToTheEndOrStopsOnSpace) {
    const std::vector<int> order = name_order();
    // The first O after the snapshot returns to the first command line, so C and D there mean
    // Change and Delete; both need a current record. The next O goes back to the second line,
    // where D A sets the mode to All again.
    s.type("V<Down>ODD" + snap("deleted.txt") + "OCD" + snap("refused.txt") + "ODA");
    // The second line is still up, so D D chooses Deleted once more. This time the Space cuts the
    // search short, and the session falls back to All with a record on the screen instead of
    // reaching the end with none.
    s.type("DD<Ahead><Space>" + snap("stopped.txt") + "OM");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_NE(row_of("deleted.txt", 23).find(" DELETED "), std::string::npos);
    // Nothing found: no record is shown (the one before is hidden in this mode), C and D are
    // refused.
    EXPECT_EQ(record_on("deleted.txt"), 0);
    EXPECT_EQ(row_of("deleted.txt", 2).substr(25, 15), std::string(15, ' '));
    EXPECT_EQ(record_on("refused.txt"), 0);
    EXPECT_EQ(row_of("stopped.txt", 23).find(" DELETED "), std::string::npos);  // All again
    // Only that some record is shown is required here, not which one.
    EXPECT_NE(record_on("stopped.txt"), 0);
    expect_rows(before);
}

TEST_F(ViewSession, AReadOnlySessionRefusesChangeDeleteAndUndelete) {
    // Each refused key gives one buzz and leaves the session in VIEW. This differs from a
    // write-protected drive, where the attempt ends in an error box and the main menu.
    s.option("--read-only");
    s.type("VC" + snap("c.txt") + "D" + snap("d.txt") + "U" + snap("u.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    for (const char* name : {"c.txt", "d.txt", "u.txt"}) {
        EXPECT_EQ(row_of(name, 23).substr(0, 4), "VIEW") << name;
        EXPECT_EQ(row_of(name, 23).find("DEL", 30), std::string::npos) << name;
    }
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), kBuzzSound), 3);
    expect_rows(before);
}

// A database on a write-protected drive: entering, changing and deleting fail with the error
// box and lead back to the main menu; not a byte of the drive's files changes and no journal
// or other file is made there.
TEST(ViewWriteProtected, ADatabaseOnAWriteProtectedDriveIsNeverWritten) {
    // This test has no fixture, so it makes its own session and its own snap, and before is a map
    // from file name to content instead of a list of rows.
    Session s;
    const fs::path floppy = s.root() / "floppy";
    fs::create_directories(floppy);
    ASSERT_EQ(demo::write_demo_database(file_bytes(QB_DEMO_CSV_PATH), floppy.string()), "");
    std::map<std::string, std::string> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(floppy))
        before[entry.path().filename().string()] = file_bytes(entry.path());
    // The demo files were written through the plain folder path first; the :ro suffix makes the
    // folder read-only for the session only, as drive D.
    s.option("--drive").option("D=" + floppy.string() + ":ro");
    const auto snap = [&](const std::string& name) {
        return "<snap " + (s.root() / name).string() + ">";
    };
    s.type("<F4>D<F10><Enter>");                                  // D: as the location
    // The error box leads back to the main menu, so each of these lines of keys starts there with
    // V again. The final Q quits the program, hence exit code 0 below.
    s.type("VE1<F10><Enter>" + snap("entered.txt") + "<Enter>");  // a new record
    s.type("VC<Down>X<F10>" + snap("changed.txt") + "<Enter>");   // the first one changed
    s.type("VD" + snap("deleted.txt") + "<Enter>" + snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    for (const char* name : {"entered.txt", "changed.txt", "deleted.txt"}) {
        const std::string screen = file_bytes(s.root() / name);
        EXPECT_NE(screen.find("Exit to Main Menu"), std::string::npos) << name << screen;
    }
    // The count on the menu must not include the record whose save failed.
    EXPECT_NE(file_bytes(s.root() / "menu.txt").find("Records On File   : 300"), std::string::npos)
        << file_bytes(s.root() / "menu.txt");
    std::map<std::string, std::string> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(floppy))
        after[entry.path().filename().string()] = file_bytes(entry.path());
    // Equal counts rule out an added file, and the loop below rules out changed content. Both are
    // needed: the loop visits only the names known before. EXPECT_TRUE keeps whole binary files
    // out of the failure message.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after[name] == bytes) << name;
}

TEST_F(ViewSession, FiveIndexesAndASearchListUseTheLettersAToG) {
    ASSERT_EQ(write_index(s.data_dir() / "CUSTCITY.NDX", s.data_dir() / "CUSTOMER.DBF", "CITY", 15),
              "");
    ASSERT_EQ(write_index(s.data_dir() / "CUSTZIP.NDX", s.data_dir() / "CUSTOMER.DBF", "ZIP", 10),
              "");
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.index = 4, .flags = 0, .name = "CUSTCITY"});
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.index = 5, .flags = 0, .name = "CUSTZIP"});
    write_search_list(s.data_dir() / "CUSTOMER.SLT", {7});
    // With five indexes, A is record-number order, B to F are the indexes and G is the search
    // list. With three indexes the list had the letter E, which now stands for CITY.
    s.type("VI" + snap("menu.txt") + "E" + snap("by_city.txt") + "IG" + snap("list.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The choices stand on every second row from row 6, so the fifth, E, is on row 6 + 2 * 4 = 14.
    EXPECT_EQ(row_of("menu.txt", 6).substr(19, 16), "A.. Record Numbe");
    EXPECT_EQ(row_of("menu.txt", 14).substr(19, 8), "E.. CITY");
    EXPECT_EQ(row_of("menu.txt", 16).substr(19, 7), "F.. ZIP");
    EXPECT_EQ(row_of("menu.txt", 18).substr(19, 15), "G.. Search List");
    // The first record by city, then the search list's only record.
    std::vector<int> by_city(before.size());
    for (std::size_t i = 0; i < by_city.size(); ++i) by_city[i] = static_cast<int>(i + 1);
    // The sort is stable over rising record numbers, so among records of the same city the lowest
    // number comes first. The index is expected to give equal keys in that order too.
    std::stable_sort(by_city.begin(), by_city.end(), [&](int a, int b) {
        return field_of(before[static_cast<std::size_t>(a - 1)], 6) <
               field_of(before[static_cast<std::size_t>(b - 1)], 6);
    });
    EXPECT_EQ(record_on("by_city.txt"), by_city[0]);
    EXPECT_EQ(record_on("list.txt"), 7);
    expect_rows(before);
    expect_indexes_sound();
}

TEST_F(ViewSession, DeferredCommitsReachTheFilesWhenQxviewEnds) {
    s.option("--defer-commits");
    // Two Downs reach FIRSTNAME, which is part of the name key, so the change and the new record
    // both have index updates waiting as well as rows when M leaves VIEW.
    s.type("VC<Down><Down>Deferred<F10>E901<Enter>Later<F10>M" + snap("menu.txt"));
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The count is read from the screen right after QXVIEW has ended, so the held-back writes must
    // have reached the files by then.
    EXPECT_TRUE(shows("menu.txt", "Records On File   : 301"));  // QXMAIN opened it again
    std::vector<std::string> expected =
        with_changes(before, {{name_order()[0], {{3, "Deferred"}}}});
    expected.push_back(" 901|Later|||||||||||");
    expect_rows(expected);
    expect_indexes_sound();
}

}  // namespace
}  // namespace qb::view::testing

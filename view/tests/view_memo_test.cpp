// The memo editor in whole QXVIEW sessions on the demo database: memo texts read back with
// python3-dbfread, the memo and data files compared byte for byte where nothing may change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/tests/run_fixture.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

using qb::testing::SessionResult;

constexpr int kNotes = 13;

// dbt() and dbf() read the files anew at each call, so a state to compare with has to be saved
// before the session runs.
class MemoEditor : public RunSession {
  protected:
    // Row 13 of the default form, the NOTES field showing `shown`.
    static std::string notes_row(std::string shown) {
        // The field is ten characters wide: an empty text becomes ten blanks, and "...Memo..."
        // fills it exactly.
        shown.resize(10, ' ');
        return "  13 NOTES             : " + shown + std::string(45, ' ');
    }
    std::string dbt() const { return file_bytes(s.data_dir() / "CUSTOMER.DBT"); }
    std::string dbf() const { return file_bytes(s.data_dir() / "CUSTOMER.DBF"); }
    // The rows as before, with record `record`'s notes as dump_dbf.py shows `text`.
    std::vector<std::string> with_notes(int record, std::string text) const {
        std::vector<std::string> rows = before;
        // Each CR LF becomes a backslash and an n, two characters again. Searching from the start
        // each time still ends, because the replacement holds no CR LF.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n"))
            text.replace(at, 2, "\\n");
        std::string& row = rows[static_cast<std::size_t>(record - 1)];
        row = with_field(row, kNotes, text);
        return rows;
    }
};

TEST_F(MemoEditor, ANewMemoTypedInViewIsReadBackExactlyAndTheRecordRewritten) {
    // The test needs one record without a memo and one with, to see both forms of the field.
    ASSERT_EQ(memo_of(3), "");
    ASSERT_NE(memo_of(2), "");
    s.type("VIAF2<Enter>" + snap("other.txt") + "F3<Enter>" + snap("view.txt") + "<F5>" +
           snap("editor.txt") + "First line<Enter>Second line, with more<F10>" + snap("after.txt") +
           "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The form shows whether a record has a memo, never the memo file's block number.
    EXPECT_EQ(row_of("other.txt", 13), notes_row("...Memo..."));
    EXPECT_EQ(row_of("view.txt", 13), notes_row(""));
    EXPECT_EQ(row_of("after.txt", 13), notes_row("...Memo..."));
    EXPECT_EQ(row_of("view.txt", 24).substr(0, 25), "F5View/Create/Edit Memo  ");
    EXPECT_NE(row_of("editor.txt", 23).find("MEMO : NOTES"), std::string::npos);
    EXPECT_EQ(row_of("editor.txt", 25).substr(0, 28), "EscAbort to VIEW    F10Save ");
    EXPECT_EQ(row_of("after.txt", 23).substr(0, 4), "VIEW");
    EXPECT_EQ(record_on("after.txt"), 3);
    // Enter in the editor is stored as CR LF, and nothing is added after the last line.
    EXPECT_EQ(memo_of(3), "First line\r\nSecond line, with more");
    expect_rows(with_notes(3, "First line\r\nSecond line, with more"));
    expect_indexes_sound();
}

TEST_F(MemoEditor, AMemoTypedInEnterWaitsForTheRecordsSave) {
    s.type("E999<Enter>Memo<Enter>");
    // The numbers 3 to 12 give ten <Enter>, which move from field 3 to the memo, field 13.
    for (int i = 3; i < kNotes; ++i) s.type("<Enter>");
    // The first <F10> only closes the editor and returns to ENTER; the second one saves the record
    // with its memo.
    s.type(snap("on_memo.txt") + "<F5>" + snap("editor.txt") + "Typed in ENTER<F10>" +
           snap("back.txt") + "<F10>" + snap("prompt.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // Taken before the editor is opened: ENTER shows the marker even though the new record has no
    // memo text yet.
    EXPECT_TRUE(shows("on_memo.txt", "...Memo..."));
    EXPECT_EQ(row_of("on_memo.txt", 24).substr(0, 13), "F5Memo editor");
    EXPECT_EQ(row_of("editor.txt", 25).substr(0, 27), "EscAbort to Change/Enter   ");
    EXPECT_EQ(row_of("back.txt", 23).substr(0, 5), "ENTER");
    std::vector<std::string> expected = before;
    expected.push_back(" 999|Memo|||||||||||Typed in ENTER");
    expect_rows(expected);
    EXPECT_EQ(memo_of(301), "Typed in ENTER");
    expect_indexes_sound();
}

TEST_F(MemoEditor, EditingAnotherToolsMemoWithSoftBreaksKeepsItsText) {
    // 8D 0A is a soft break, put in by word wrapping; 0D 0A is a hard line end.
    const std::string text =
        "A memo from another tool, wrapped by it\x8d\nwith soft breaks\x8d\n"
        "and a hard line end\r\nbefore its last line.";
    put_memo(4, text);
    // Saved after put_memo, so it holds the old text. The comparison below leaves out the first
    // 512 bytes, the header block, which may change when a block is added.
    const std::string old_dbt = dbt();
    s.type("VIAF4<Enter><F5>" + snap("editor.txt") + "<C-PgDn> More.<F10>M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // Both bytes of a soft break show as blanks, hence the double spaces, and the text runs on in
    // the same row.
    EXPECT_NE(row_of("editor.txt", 1).find("wrapped by it  with soft breaks  and a"),
              std::string::npos)
        << row_of("editor.txt", 1);
    // The soft breaks have to come back as the same bytes, with the typed text directly after the
    // old end.
    EXPECT_EQ(memo_of(4), text + " More.");
    // The old text stays where it was: the new one went to a new block.
    EXPECT_EQ(dbt().substr(512, old_dbt.size() - 512), old_dbt.substr(512));
    expect_indexes_sound();
}

TEST_F(MemoEditor, AFullBufferStopsAcceptingInput) {
    std::string text;
    while (text.size() < 5000) text += "words and ";
    text.resize(5000);
    put_memo(5, text);
    s.type("VIAF5<Enter><F5><C-PgDn>1234567890<F10>M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // Of the ten digits seven fit, which fills the buffer at 5007 characters; the last three are
    // refused with a buzz each.
    EXPECT_EQ(sounds(r, kBuzzSound), 3);
    EXPECT_EQ(memo_of(5), text + "1234567");
}

TEST_F(MemoEditor, EscAndAnUnchangedSaveAndTheMainMenuKeyLeaveTheFilesAsTheyWere) {
    const std::string old_dbt = dbt(), old_dbf = dbf();
    // Three ways out of the editor: Esc after typing, F10 without a change, and Alt-F10 after
    // typing. None of them may write.
    s.type("VIAF2<Enter><F5>typed<Del><Enter><Esc>" + snap("esc.txt") + "<F5><F10>" +
           snap("unchanged.txt") + "<F5>more<A-F10>" + snap("menu.txt"));
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(record_on("esc.txt"), 2);
    EXPECT_EQ(row_of("unchanged.txt", 23).substr(0, 4), "VIEW");
    EXPECT_TRUE(shows("menu.txt", "M A I N   M E N U"));
    // Comparing bytes also catches a memo saved again with the same text, which reading it back
    // would not show.
    EXPECT_EQ(dbt(), old_dbt);
    EXPECT_EQ(dbf(), old_dbf);
}

TEST_F(MemoEditor, AMemoLongerThanTheBufferIsShownInPartAndNeverWrittenBackShortened) {
    std::string text;
    // Goes past 6000 characters, well above what the editor holds. The numbered lines make the top
    // of the text recognisable on the screen.
    for (int i = 0; text.size() < 6000; ++i)
        text += "Line " + std::to_string(i) + " of a long memo.\r\n";
    put_memo(10, text);
    // Saved after put_memo, so that only writes made by the session count as differences.
    const std::string old_dbt = dbt(), old_dbf = dbf();
    s.type("VIAF10<Enter><F5>" + snap("editor.txt") + "x<Del><F10>" + snap("after.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("editor.txt", 24).substr(0, 28), "Memo too long for the editor");
    EXPECT_NE(row_of("editor.txt", 1).find("Line 0 of a long memo."), std::string::npos);
    EXPECT_NE(row_of("editor.txt", 23).find("READ ONLY"), std::string::npos);
    EXPECT_EQ(sounds(r, kBuzzSound), 2);  // x and Del refused
    EXPECT_EQ(dbt(), old_dbt);
    EXPECT_EQ(dbf(), old_dbf);
    // The part beyond the buffer has to be there too, although the editor never showed it.
    EXPECT_EQ(memo_of(10), text);
}

}  // namespace
}  // namespace qb::view::testing

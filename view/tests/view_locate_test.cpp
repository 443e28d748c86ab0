// Locate, Hop and Replace in whole QXVIEW sessions on the demo database; the data file is read
// back with python3-dbfread and the indexes walked by the index checker afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/cp437_text.h"
#include "view/tests/run_fixture.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

using qb::testing::SessionResult;

// Field numbers count from 1 in record order. The same number serves for the keys of mark_field
// and for picking a value out of a dumped row.
constexpr int kLastName = 2, kFirstName = 3, kAddress = 5, kSince = 10, kNotes = 13;

// Field selection keys marking field `field` (the cursor starts on field 1).
std::string mark_field(int field) {
    // Field 3 gives <Down><Down><Space>. The closing <F10> is left to the caller.
    std::string keys;
    for (int i = 1; i < field; ++i) keys += "<Down>";
    return keys + "<Space>";
}

// Works out the expected hits from the dumped rows in `before`, without using the program's own
// search.
class Searching : public RunSession {
  protected:
    // Records in name order whose field holds `text` (compared upper-cased).
    std::vector<int> holding(int field, const std::string& text) const {
        std::vector<int> found;
        // Walking in name order makes the result the sequence of stops a run should make, so tests
        // can compare hit by hit. Record r is row r - 1.
        for (int r : name_order()) {
            const std::string value = field_of(before[static_cast<std::size_t>(r - 1)], field);
            if (upper(value).find(upper(text)) != std::string::npos) found.push_back(r);
        }
        return found;
    }
};

// Adds nothing to Searching; it only gives these tests a suite name of their own.
class Locate : public Searching {};

TEST_F(Locate, ACaseOfTheTextFindsTheSameRecordsInIndexOrder) {
    const std::vector<int> expected = holding(kLastName, "son");
    // With three or more hits, F10 has to continue the run from a hit more than once.
    ASSERT_GE(expected.size(), 3u);
    const char* const texts[] = {"son", "SON", "sOn"};
    for (const char* text : texts) {
        // The three spellings run one after another in a single session, so each round has to end
        // at the main menu, where the next one's V is typed.
        s.type("VL" + std::string(text) + "<Enter>" + mark_field(kLastName) + "<F10>");
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The snapshot comes before the F10, so file i shows hit i. The F10 after the last hit
            // starts the search that finds nothing, which the _none snapshot records.
            s.type(snap(std::string(text) + std::to_string(i) + ".txt") + "<F10>");
        }
        s.type(snap(std::string(text) + "_none.txt") + "<Enter>" +
               snap(std::string(text) + "_after.txt") + "<F9>M");
    }
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    for (const char* text : texts) {
        const std::string t = text;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string name = t + std::to_string(i) + ".txt";
            EXPECT_EQ(record_on(name), expected[i]) << name;
            EXPECT_EQ(row_of(name, 24).substr(0, 35), "F9Exit Locate   F10Continue Locate ")
                << name;
        }
        EXPECT_EQ(row_of(t + "_none.txt", 24).substr(0, 17), "No matches found.");
        // The record shown before the last search comes back.
        EXPECT_EQ(record_on(t + "_after.txt"), expected.back());
    }
    // Locating must leave every row as it was.
    expect_rows(before);
}

TEST_F(Locate, ADateTypedInTheDisplayFormMatchesItsStoredForm) {
    const std::string stored = field_of(before[41], kSince);  // record 42's date
    // The substrings below need all eight digits, and a blank date would make the test
    // meaningless.
    ASSERT_EQ(stored.size(), 8u);
    // A stored 19870315 is typed as 03/15/1987.
    const std::string typed =
        stored.substr(4, 2) + "/" + stored.substr(6, 2) + "/" + stored.substr(0, 4);
    // Other records may share record 42's date, so the expected stop is the first of them in name
    // order, which need not be record 42.
    std::vector<int> expected;
    for (int r : name_order()) {
        if (field_of(before[static_cast<std::size_t>(r - 1)], kSince) == stored)
            expected.push_back(r);
    }
    s.type("VL" + typed + "<Enter>" + mark_field(kSince) + "<F10>" + snap("date.txt") + "<F9>M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(record_on("date.txt"), expected.at(0));
}

TEST_F(Locate, AMemoTextIsSearchedAndSpaceStopsARun) {
    const std::vector<int> notes = holding(kNotes, "purchasing manager");
    ASSERT_FALSE(notes.empty());
    s.type(
        "VL"
        "PURCHASING MANAGER<Enter>" +
        mark_field(kNotes) + "<F10>" + snap("memo.txt") + "<F9>");
    // A text found nowhere, with Space typed ahead: the run stops on the record it reached.
    s.type("LQQQQQQ<Enter><F10><Ahead><Space>" + snap("stopped.txt") + "<F10>" +
           snap("no_mode.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(record_on("memo.txt"), notes[0]);
    EXPECT_EQ(row_of("stopped.txt", 23).substr(0, 4), "VIEW");
    // Where the run is when Space reaches it is not fixed, so the test only asks that some record
    // is shown.
    EXPECT_GT(record_on("stopped.txt"), 0);
    // The message would mean that the run had gone through all records instead of being stopped.
    EXPECT_FALSE(shows("stopped.txt", "No matches found."));
    EXPECT_FALSE(shows("no_mode.txt", "Continue Locate"));
    EXPECT_GE(sounds(r, kBuzzSound), 2);  // Space, then F10 outside Locate mode
}

TEST_F(Locate, HopRunsToTheEndOfTheOrderAndBackToTheStart) {
    const std::vector<int> order = name_order();
    s.type("VOH" + snap("end.txt") + "Z" + snap("start.txt") + "OM");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The first and last entries of the name order are the ends Hop has to reach, not the first
    // and last record numbers.
    EXPECT_EQ(record_on("end.txt"), order.back());
    EXPECT_EQ(row_of("end.txt", 23).back(), 'R');
    EXPECT_EQ(record_on("start.txt"), order.front());
    EXPECT_EQ(sounds(r, kBuzzSound), 2);
    expect_rows(before);
}

// Shares holding() with the Locate tests under a suite name of its own.
class Replace : public Searching {};

// "Replace what", "With what", the fields, "Verify": the keys up to the run.
std::string replace_keys(const std::string& what, const std::string& with,
                         const std::vector<int>& fields, char verify) {
    std::string keys = "OR" + what + "<Enter>" + with + "<Enter>";
    // The cursor position carries over from one field to the next, so `fields` has to be
    // ascending: {2, 3} gives <Down><Space><Down><Space>. A smaller number after a larger one
    // would add a <Space> without moving the cursor.
    int at = 1;
    for (int f : fields) {
        for (; at < f; ++at) keys += "<Down>";
        keys += "<Space>";
    }
    return keys + "<F10>" + std::string(1, verify);
}

TEST_F(Replace, WithoutVerificationOverASearchListChangesExactlyTheMatchingRecords) {
    const std::vector<std::uint16_t> list = {5, 17, 42, 100, 250, 3, 77, 199, 123, 64};
    write_search_list(s.data_dir() / "CUSTOMER.SLT", list);
    // Every occurrence in every selected field, cut to the field's width.
    std::vector<std::string> expected = before;
    // Counts changed fields, not records: a record changed in both fields counts twice.
    int changed = 0;
    for (std::uint16_t rec : list) {
        std::string& row = expected[rec - 1u];
        // The order is free here because each field is worked out by itself; only the keys typed
        // below need ascending fields.
        for (int f : {kAddress, kFirstName}) {
            std::string value = field_of(row, f);
            std::string out;
            std::size_t from = 0;
            for (;;) {
                // The match is looked up in an upper-cased copy but cut out of the original, which
                // works because both have the same positions.
                const std::size_t at = upper(value).find("AVE", from);
                if (at == std::string::npos) break;
                out += value.substr(from, at - from) + "Avenue";
                // Goes on after the old text, not inside the inserted one. "Avenue" itself begins
                // with the text sought, so searching the result again would never end.
                from = at + 3;
            }
            out += value.substr(from);
            // 25 and 12 are the widths of the address and the first name. An address of 24
            // characters ending in "Ave" grows to 27 and loses its last two.
            out.resize(std::min<std::size_t>(out.size(), f == kAddress ? 25 : 12));
            while (!out.empty() && out.back() == ' ') out.pop_back();
            // A replacement that is cut back to the old value does not count as a change.
            if (out != value) ++changed;
            row = with_field(row, f, out);
        }
    }
    // Guards against a list without matches, for which an unchanged file would pass.
    ASSERT_GE(changed, 2);
    s.type("VIE" + replace_keys("ave", "Avenue", {kFirstName, kAddress}, 'N') + snap("done.txt") +
           "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // Compares the whole table, so a matching record outside the list must have stayed as it was.
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(Replace, EveryOccurrenceInTheRecordAndAReplacementHoldingTheText) {
    write_search_list(s.data_dir() / "CUSTOMER.SLT", {1});  // Robinson Edward
    s.type("VIE" + replace_keys("r", "rr", {kLastName, kFirstName}, 'N') + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    std::vector<std::string> expected = before;
    // The match ignores case but the replacement goes in as typed, so "Robinson" loses its capital
    // and becomes "rrobinson". "Edward" becomes "Edwarrd": the new r's are not matched again.
    expected[0] =
        with_field(with_field(expected[0], kLastName, "rrobinson"), kFirstName, "Edwarrd");
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(Replace, VerificationBypassingEveryMatchChangesNothing) {
    const std::vector<std::uint16_t> list = {1, 2, 33, 42, 5, 44};
    write_search_list(s.data_dir() / "CUSTOMER.SLT", list);
    int matches = 0;
    for (std::uint16_t rec : list) {
        // Adds 1 for each listed record that matches, which is the number of questions the run
        // will ask.
        matches += upper(field_of(before[rec - 1u], kLastName)).find("SON") != std::string::npos;
    }
    ASSERT_GE(matches, 2);
    // The raw bytes are kept as well as the rows, so even a rewrite that leaves all values equal
    // would be noticed.
    const std::string dbf = file_bytes(s.data_dir() / "CUSTOMER.DBF");
    s.type("VIE" + replace_keys("son", "SUN", {kLastName}, 'Y'));
    // One B answers each match. The first is preceded by the snapshot, taken while the question is
    // still open.
    for (int i = 0; i < matches; ++i) s.type((i == 0 ? snap("verify.txt") : "") + "B");
    s.type(snap("end.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("verify.txt", 24).substr(0, 19), "Verify replacement.");
    // No Enter while a search list is in use.
    EXPECT_EQ(row_of("verify.txt", 25).substr(0, 36), "Replace  Bypass  Quit  Change       ");
    EXPECT_NE(row_of("verify.txt", 2).find("SUN"), std::string::npos);  // the new value shown
    EXPECT_EQ(file_bytes(s.data_dir() / "CUSTOMER.DBF"), dbf);
    expect_rows(before);
    expect_indexes_sound();
}

TEST_F(Replace, VerifiedReplaceChangeAndReplaceModeResumeTheRun) {
    const std::vector<int> matches = holding(kLastName, "son");
    // The key script below answers four matches, each in a different way.
    ASSERT_GE(matches.size(), 4u);
    // First match: R and Y.  Second: C, a company typed, F10 back into the run.  Third: R and N.
    // Fourth: Q.
    s.type("V" + replace_keys("son", "Sun", {kLastName}, 'Y') + "R" + snap("ask.txt") + "Y" + "C" +
           snap("change.txt") + "<Down><Down><Down>Changed Co<F10>" + snap("resumed.txt") + "RN" +
           "Q" + snap("quit.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("ask.txt", 25).substr(0, 27), "Do replacement :  Yes  No  ");
    EXPECT_EQ(row_of("change.txt", 23).substr(0, 6), "CHANGE");
    EXPECT_EQ(record_on("change.txt"), matches[1]);
    // After the change the run goes on to the third match without asking about the second again,
    // so the second keeps its last name.
    EXPECT_EQ(record_on("resumed.txt"), matches[2]);
    EXPECT_EQ(row_of("quit.txt", 23).substr(0, 4), "VIEW");
    EXPECT_EQ(record_on("quit.txt"), matches[3]);
    std::vector<std::string> expected = before;
    // `first` and `second` refer into `expected`, so no row may be added while they are in use.
    std::string& first = expected[static_cast<std::size_t>(matches[0] - 1)];
    std::string last = field_of(first, kLastName);
    const std::size_t at = upper(last).find("SON");
    // Only the three matched letters are exchanged: "Robinson" would become "RobinSun".
    last.replace(at, 3, "Sun");
    first = with_field(first, kLastName, last);
    std::string& second = expected[static_cast<std::size_t>(matches[1] - 1)];
    // Three <Down> from field 1 lead to field 4. The third and fourth matches were declined, so
    // these two rows are the only differences.
    second = with_field(second, 4, "Changed Co");
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(Replace, EnterFromTheVerificationSavesANewRecordAndReplaceModeResumesTheRun) {
    const std::vector<int> matches = holding(kLastName, "son");
    ASSERT_GE(matches.size(), 2u);
    // First match: E, a new record typed and saved with Replace_mode; second match: Q.
    s.type("V" + replace_keys("son", "Sun", {kLastName}, 'Y') + "E" + snap("enter.txt") +
           "999<Enter>Newman<F10>" + snap("prompt.txt") + "R" + snap("resumed.txt") + "Q" +
           snap("quit.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("enter.txt", 23).substr(0, 5), "ENTER");
    // The new record is numbered after the existing ones, and its row is therefore appended at the
    // end of the expected list.
    EXPECT_EQ(record_on("enter.txt"), 301);
    EXPECT_EQ(row_of("prompt.txt", 25).substr(0, 63),
              "ENTER-next record   Replace_mode  Change record   View   MainMe");
    // The run resumes after the match that was left with E, so the first match is not offered a
    // second time.
    EXPECT_EQ(record_on("resumed.txt"), matches[1]);
    EXPECT_EQ(row_of("resumed.txt", 24).substr(0, 19), "Verify replacement.");
    EXPECT_EQ(row_of("quit.txt", 23).substr(0, 4), "VIEW");
    EXPECT_EQ(record_on("quit.txt"), matches[1]);
    // Nothing replaced; the new record saved as typed.
    std::vector<std::string> expected = before;
    // The leading space is the deletion mark, not part of the number. Twelve bars separate the
    // thirteen fields, the last of them the empty memo.
    expected.push_back(" 999|Newman|||||||||||");
    expect_rows(expected);
    expect_indexes_sound();
}

TEST_F(Replace, AReadOnlySessionRefusesReplace) {
    s.option("--read-only");
    s.type("VOR" + snap("refused.txt") + "M");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // The one buzz is the refusal of R; the prompt for the text must not appear at all.
    EXPECT_EQ(sounds(r, kBuzzSound), 1);
    EXPECT_FALSE(shows("refused.txt", "Replace what"));
    expect_rows(before);
}

}  // namespace
}  // namespace qb::view::testing

// The range screen and the records it hands over: every order, both directions, the modes, the
// warning, key values typed and stepped with F1/F2, an INVERT index and a search list.
#include <gtest/gtest.h>

#include "db/range_selection.h"
#include "db/tests/order_fixture.h"
#include "platform/console/key_queue.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/text.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

// On the six records the name order is ADAMS (3), ADAMS (6), BAKER (4), CLARK (5), JONES (2),
// SMITH (1). The file name NAMES differs from the expression NAME, so a screen row tells which of
// the two is shown.
const TestIndex kByName{"NAMES", "NAME", 'C', 10};
// Names run from SMITH down to ADAMS here, but the two ADAMS stay in record order, 3 before 6; a
// reverse run over kByName gives 6 before 3.
const TestIndex kByNameInverted{"INVNAME", "INVERT(NAME)", 'C', 10};
// By value the amounts run 1.00 (6), 3.00 (2), 7.25 (4), 12.50 (1), 50.00 (5), 100.00 (3).
const TestIndex kByAmount{"AMOUNTS", "AMOUNT", 'N', 8};
const TestIndex kBySince{"SINCES", "SINCE", 'D', 8};

std::string down() {
    return ext(keys::kScanDown);
}
std::string up() {
    return ext(keys::kScanUp);
}

// Texts of several characters are typed one character at a time; extended keys stay whole.
std::vector<std::string> typed(const std::vector<std::string>& keys) {
    std::vector<std::string> list;
    for (const std::string& key : keys) {
        // Extended keys begin with a zero byte, which tells F10 from a text: JONES becomes five
        // entries, F10 stays one.
        if (key.size() > 1 && key[0] != '\0') {
            for (char c : key) list.emplace_back(1, c);
        } else {
            list.push_back(key);
        }
    }
    return list;
}

class RangeTest : public OrderTest {
  protected:
    // Plays keys into the range screen; returns the records the range then delivers (empty and
    // accepted false when Esc cancelled).
    std::vector<int> run(std::vector<std::string> keys, bool* accepted = nullptr) {
        // The keys are queued before the screen opens; those it does not take stay in the queue,
        // and next_in_range meets them while the records come.
        press(typed(keys));
        range_ = db::RangeState{};
        const bool ok = db::select_range(range_);
        if (accepted != nullptr) *accepted = ok;
        screen_ = screen_text();
        std::vector<int> records;
        // A cancelled range is not asked for records. The same empty list also comes from a range
        // without matches, hence the accepted flag.
        while (ok && db::next_in_range(range_) == 0)
            records.push_back(platform::session().database.current_record);
        return records;
    }
    bool screen_shows(const std::string& text) const {
        return screen_.find(text) != std::string::npos;
    }
    std::string screen_row(int row) const {
        // screen_text gives 80 characters and a line feed per row, so row 6 begins at 5 * 81 =
        // 405.
        return trim_trailing(screen_.substr(static_cast<std::size_t>(row - 1) * 81, 80));
    }

    db::RangeState range_;
    std::string screen_;
};

TEST_F(RangeTest, RecordNumberOrderBothWays) {
    open_database_with(six_records());
    // Enter and Down move on through mode, direction, start and end; Up from the mode goes round
    // to the end. Start 5 with end 2 going forward does not meet its end, so 5 and 6 are delivered
    // with the warning. Deleted records up to 3 leave just record 2. A refused 0 or x leaves the
    // cursor in the start field, so the 3 that follows becomes the start.
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::vector<int> records;
        bool warning;
    } cases[] = {
        {"defaults", {keys::f(10)}, {1, 2, 3, 4, 5, 6}, false},
        {"reverse exchanges start and end", {enter(), "R", keys::f(10)}, {6, 5, 4, 3, 2, 1}, false},
        {"start 2 end 4", {enter(), enter(), "2", enter(), "4", keys::f(10)}, {2, 3, 4}, false},
        {"start beyond end runs to the end",
         {down(), down(), "5", enter(), "2", enter(), keys::f(10)},
         {5, 6},
         true},
        {"reverse from 4 to 2",
         {enter(), "r", enter(), "4", enter(), "2", keys::f(10)},
         {4, 3, 2},
         false},
        {"not deleted", {"N", keys::f(10)}, {1, 3, 4, 6}, false},
        {"deleted, going up wraps to the end field", {"d", up(), "3", keys::f(10)}, {2}, false},
        {"zero and letters are refused",
         {down(), down(), "0", enter(), "x", enter(), "3", keys::f(10)},
         {3, 4, 5, 6},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.keys), c.records);
        EXPECT_EQ(screen_shows("Warning:  Ending value will not be reached !"), c.warning);
        EXPECT_EQ(screen_row(6), "Primary Index : Record Number");
    }
    // Run once more because the rows checked below belong to the latest run; Reverse has exchanged
    // the defaults 1 and 6.
    EXPECT_EQ(run({enter(), "R", keys::f(10)}).size(), 6u);
    EXPECT_EQ(screen_row(12), "Starting record number : 6");
    EXPECT_EQ(screen_row(14), "Ending record number   : 1");
}

TEST_F(RangeTest, ScreenLayoutAndHelpLines) {
    open_database_with(six_records(), {kByName}, 1);
    press({escape()});
    db::RangeState range;
    EXPECT_FALSE(db::select_range(range));
    EXPECT_EQ(trim_trailing(row_text(1)).find("R a n g e") != std::string::npos, true);
    // The row shows the index's key expression, not its file name NAMES.
    EXPECT_EQ(trim_trailing(row_text(6)), "Primary Index : NAME");
    EXPECT_EQ(trim_trailing(row_text(8)), "Mode :  All, Not deleted, Deleted  : A");
    EXPECT_EQ(trim_trailing(row_text(10)), "Direction :  Forward, Reverse      : F");
    EXPECT_EQ(trim_trailing(row_text(12)), "Starting value : ADAMS");
    EXPECT_EQ(trim_trailing(row_text(14)), "Ending value   : SMITH");
    EXPECT_EQ(trim_trailing(row_text(24)), "Process All, Not Deleted or Deleted records");
    EXPECT_EQ(trim_trailing(row_text(25)), "F9Change Primary Index   F10Continue");
    press({enter(), enter(), escape()});
    EXPECT_FALSE(db::select_range(range));
    EXPECT_EQ(trim_trailing(row_text(24)),
              "Starting key value    F1Prev. key value  F2Next key value");
}

TEST_F(RangeTest, IndexOrderByKey) {
    open_database_with(six_records(), {kByName, kByAmount, kBySince}, 1);
    // A typed start moves to the first key at or after it, and the start row shows that key: C
    // becomes CLARK, 10 becomes 12.5. Past the last key it falls back to SMITH. In reverse, D
    // still finds JONES and runs down from there. F2 steps by entries, not by different keys: from
    // ADAMS (3) over ADAMS (6) to BAKER (4).
    struct Case {
        const char* what;
        int primary;
        std::vector<std::string> keys;
        std::vector<int> records;
        std::string start_row;
    } cases[] = {
        {"whole index", 1, {keys::f(10)}, {3, 6, 4, 5, 2, 1}, "Starting value : ADAMS"},
        {"reverse", 1, {enter(), "R", keys::f(10)}, {1, 2, 5, 4, 6, 3}, "Starting value : SMITH"},
        {"typed start",
         1,
         {enter(), enter(), "C", enter(), keys::f(10)},
         {5, 2, 1},
         "Starting value : CLARK"},
        {"typed start and end",
         1,
         {enter(), enter(), "B", enter(), "JONES", keys::f(10)},
         {4, 5, 2},
         "Starting value : BAKER"},
        {"typed past the last key",
         1,
         {enter(), enter(), "ZZ", keys::f(10)},
         {1},
         "Starting value : SMITH"},
        {"F2 twice steps two entries",
         1,
         {enter(), enter(), keys::f(2), keys::f(2), keys::f(10)},
         {4, 5, 2, 1},
         "Starting value : BAKER"},
        {"F1 on the end",
         1,
         {up(), keys::f(1), keys::f(10)},
         {3, 6, 4, 5, 2},
         "Starting value : ADAMS"},
        {"reverse from a typed start",
         1,
         {enter(), "R", enter(), "D", keys::f(10)},
         {2, 5, 4, 6, 3},
         "Starting value : JONES"},
        {"numeric key",
         2,
         {enter(), enter(), "10", keys::f(10)},
         {1, 5, 3},
         "Starting value : 12.5"},
        {"date key",
         3,
         {enter(), enter(), "1/1/1990", keys::f(10)},
         {1, 3, 6},
         "Starting value : 01/15/1990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Switched in the session without reopening, since the three indexes are open already.
        platform::session().database.primary_index = static_cast<std::uint16_t>(c.primary);
        EXPECT_EQ(run(c.keys), c.records);
        EXPECT_EQ(screen_row(12), c.start_row);
    }
}

TEST_F(RangeTest, StepsBeyondTheIndexEndsBeep) {
    open_database_with(six_records(), {kByName}, 1);
    run({enter(), enter(), keys::f(1), keys::f(10)});
    // F1 on the first key has nowhere to go: one beep, and the value stays.
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_EQ(screen_row(12), "Starting value : ADAMS");
}

TEST_F(RangeTest, KeyWarningComparesInUpperCaseAndByValue) {
    open_database_with(six_records(), {kByName, kByAmount}, 1);
    EXPECT_EQ(run({enter(), enter(), "JONES", enter(), "C", keys::f(10)}),
              (std::vector<int>{2, 1}));
    EXPECT_TRUE(screen_shows("Warning:  Ending value will not be reached !"));
    platform::session().database.primary_index = 2;  // 100 > 12.5 by value, not as text
    EXPECT_EQ(run({enter(), enter(), "100", enter(), "12", keys::f(10)}), (std::vector<int>{3}));
    EXPECT_TRUE(screen_shows("Warning:  Ending value will not be reached !"));
    // The typed end 60 falls between 50 and 100 and is taken up to 100, so record 3 still belongs
    // to the range.
    EXPECT_EQ(run({enter(), enter(), "10", enter(), "60", keys::f(10)}),
              (std::vector<int>{1, 5, 3}));
    EXPECT_FALSE(screen_shows("Warning:"));
}

TEST_F(RangeTest, InvertedIndexShowsNaturalKeysAndFindsTypedValues) {
    open_database_with(six_records(), {kByNameInverted}, 1);
    EXPECT_EQ(run({keys::f(10)}), (std::vector<int>{1, 2, 5, 4, 3, 6}));
    EXPECT_TRUE(range_.inverted);
    EXPECT_EQ(screen_row(12), "Starting value : SMITH");
    EXPECT_EQ(screen_row(14), "Ending value   : ADAMS");
    // In inverted order CLARK comes before BAKER, so this pair needs no warning; the exchanged
    // pair below does, and runs to the end of the index.
    EXPECT_EQ(run({enter(), enter(), "CLARK", enter(), "BAKER", keys::f(10)}),
              (std::vector<int>{5, 4}));
    EXPECT_FALSE(screen_shows("Warning:"));
    EXPECT_EQ(run({enter(), enter(), "BAKER", enter(), "CLARK", keys::f(10)}),
              (std::vector<int>{4, 3, 6}));
    EXPECT_TRUE(screen_shows("Warning:  Ending value will not be reached !"));
}

TEST_F(RangeTest, SearchListHasNoStartOrEndRows) {
    open_database_with(six_records(), {kByName}, 1);
    // Records 5 and 2 are deleted, so Not deleted leaves 3 and 1, in the order of the list and not
    // by record number.
    write_search_list({5, 3, 1, 2});
    platform::session().search_list_state = 1;
    // Mode, direction, and back to mode: no start or end field between them.
    EXPECT_EQ(run({enter(), enter(), "N", keys::f(10)}), (std::vector<int>{3, 1}));
    EXPECT_EQ(screen_row(6), "Primary Index : Search List");
    EXPECT_FALSE(screen_shows("Starting"));
    EXPECT_FALSE(screen_shows("Ending"));
    EXPECT_EQ(run({enter(), "R", keys::f(10)}), (std::vector<int>{2, 1, 3, 5}));
}

TEST_F(RangeTest, DeletedModeWithoutDeletedRecordsDeliversNothing) {
    std::vector<TestRecord> records = six_records();
    for (TestRecord& r : records) r.deleted = false;
    open_database_with(records, {kByName}, 1);
    bool accepted = false;
    EXPECT_TRUE(run({"D", keys::f(10)}, &accepted).empty());
    EXPECT_TRUE(accepted);
    // visited counts the records looked at, delivered or not.
    EXPECT_EQ(range_.visited, 6u);
}

TEST_F(RangeTest, EscCancelsAndEscWaitingEndsTheRun) {
    // Esc is looked for every kKeyCheckStep records, and at every record while keys typed ahead
    // are coming in: forty records give room for both.
    std::vector<TestRecord> records;
    for (int i = 0; i < 40; ++i) records.push_back(six_records()[static_cast<std::size_t>(i % 6)]);
    open_database_with(records);
    bool accepted = true;
    EXPECT_TRUE(run({enter(), escape()}, &accepted).empty());
    EXPECT_FALSE(accepted);

    press({keys::f(10)});
    db::RangeState range;
    ASSERT_TRUE(db::select_range(range));
    ASSERT_EQ(db::next_in_range(range), 0);
    press({escape()});  // typed during the run: seen at the next look
    // Starts at 1 for the record fetched above. Esc arrives after that record and is seen when
    // kKeyCheckStep records have been visited, so the step has to stay below the 40 records for
    // this check to mean something.
    std::uint32_t delivered = 1;
    while (db::next_in_range(range) == 0) ++delivered;
    EXPECT_EQ(delivered, db::kKeyCheckStep);
    EXPECT_EQ(range.visited, db::kKeyCheckStep);

    // Two keys and Esc typed ahead: each key lets one record through, then Esc ends the run.
    EXPECT_EQ(run({keys::f(10), "x", "x", escape()}), (std::vector<int>{1, 2}));
}

TEST_F(RangeTest, F9ChangesThePrimaryIndexAndStartsAfresh) {
    open_database_with(six_records(), {kByName}, 0);
    // D is typed before F9 and is lost with the old settings; had it stayed, just 5 and 2 would be
    // delivered. B after F9 picks the name index.
    EXPECT_EQ(run({"D", keys::f(9), "B", keys::f(10)}), (std::vector<int>{3, 6, 4, 5, 2, 1}));
    EXPECT_EQ(platform::session().database.primary_index, 1);
    EXPECT_EQ(screen_row(6), "Primary Index : NAME");
    EXPECT_EQ(range_.mode, db::kDisplayAll);  // fresh defaults
}

TEST_F(RangeTest, MainMenuKeyLeaves) {
    open_database_with(six_records());
    press({enter(), main_menu_key()});
    db::RangeState range;
    // The key starts another program, which the tests see as an exception, so select_range does
    // not return.
    EXPECT_THROW(db::select_range(range), ProgramStarted);
}

}  // namespace
}  // namespace qb::testing

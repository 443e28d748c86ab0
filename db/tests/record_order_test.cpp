// Record order: stepping in every order and display mode, the order menu, the display mode
// prompt, the search list file and the index key forms.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/record_buffer.h"
#include "db/record_order.h"
#include "db/tests/order_fixture.h"
#include "expr/mbf.h"
#include "platform/console/key_queue.h"
#include "platform/far_memory.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "records/byte_order.h"
#include "ui/text.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

std::string trim(const std::string& text) {
    return trim_trailing(text);
}

// Each entry gives the index name, key expression, key type and key length. The number and date
// keys take 8 bytes, the size of the double that the key tests below copy out of them.
const TestIndex kByName{"NAMES", "NAME", 'C', 10};
const TestIndex kByNameInverted{"INVNAME", "INVERT(NAME)", 'C', 10};
const TestIndex kByAmount{"AMOUNTS", "AMOUNT", 'N', 8};
const TestIndex kBySince{"SINCES", "SINCE", 'D', 8};

// Adds a full walk to the fixture, so that a test can compare a whole visiting order at once.
class RecordOrderTest : public OrderTest {
  protected:
    // Every visible record from the first to the end, then from the last to the beginning.
    static std::vector<int> walk(db::RecordOrder& order, bool forward) {
        std::vector<int> seen;
        // step_record takes no direction argument: the direction comes from the order object,
        // which first_record or last_record has to leave pointing the right way.
        int result = forward ? db::first_record(order) : db::last_record(order);
        while (result == db::kStepFound) {
            seen.push_back(platform::session().database.current_record);
            result = db::step_record(order);
        }
        // An interrupted or failed step also ends the loop, so the reason for stopping is checked
        // too; otherwise a cut-off walk could pass for a short one.
        EXPECT_EQ(result, forward ? db::kStepEnd : db::kStepBeginning);
        return seen;
    }
};

// Records 2 and 5 are the deleted ones. A search list in use wins over the primary index and keeps
// its own sequence, 5, 3, 1, 2. The inverted order is not the plain reverse of the name order: 3
// still comes before 6, because their names are equal and inverting equal keys leaves them equal.
TEST_F(RecordOrderTest, StepsThroughEveryOrderInEveryDisplayMode) {
    struct Case {
        const char* what;
        int primary;  // 0 record number, 1 NAMES, 2 INVNAME
        bool list;    // the search list 5, 3, 1, 2 in use
        std::int16_t mode;
        std::vector<int> forward;
    } cases[] = {
        {"record number, all", 0, false, db::kDisplayAll, {1, 2, 3, 4, 5, 6}},
        {"record number, not deleted", 0, false, db::kDisplayNotDeleted, {1, 3, 4, 6}},
        {"record number, deleted", 0, false, db::kDisplayDeleted, {2, 5}},
        {"by name", 1, false, db::kDisplayAll, {3, 6, 4, 5, 2, 1}},
        {"by name, not deleted", 1, false, db::kDisplayNotDeleted, {3, 6, 4, 1}},
        {"inverted name", 2, false, db::kDisplayAll, {1, 2, 5, 4, 3, 6}},
        {"search list", 1, true, db::kDisplayAll, {5, 3, 1, 2}},
        {"search list, deleted", 0, true, db::kDisplayDeleted, {5, 2}},
    };
    open_database_with(six_records(), {kByName, kByNameInverted});
    write_search_list({5, 3, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order, list state and display mode are session state, so they are set before
        // start_order is called on a fresh order. A list state of -1 leaves the list unused
        // although its file exists.
        platform::session().database.primary_index = static_cast<std::uint16_t>(c.primary);
        platform::session().search_list_state = c.list ? 1 : -1;
        platform::session().display_mode = c.mode;
        db::RecordOrder order;
        db::start_order(order);
        EXPECT_EQ(walk(order, true), c.forward);
        // Walking back must give the exact mirror of the walk forward. The same order object is
        // used, so having reached the end must not block the way back.
        std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(walk(order, false), backward);
    }
}

// A started order stands before the first record, so the first step lands on record 1 and the
// second on record 2.
TEST_F(RecordOrderTest, StepReadsTheRecordAndItsDeletedMark) {
    open_database_with(six_records());
    db::RecordOrder order;
    db::start_order(order);
    ASSERT_EQ(db::step_record(order), db::kStepFound);
    ASSERT_EQ(db::step_record(order), db::kStepFound);
    EXPECT_EQ(platform::session().database.current_record, 2);
    EXPECT_TRUE(order.deleted);
    EXPECT_EQ(db::read_field_values()[1], "JONES     ");
    // Reversing the direction between steps moves on from the current record: from 2 back to 1,
    // and then to the beginning.
    order.direction = -1;
    ASSERT_EQ(db::step_record(order), db::kStepFound);
    EXPECT_EQ(platform::session().database.current_record, 1);
    EXPECT_FALSE(order.deleted);
    EXPECT_EQ(db::step_record(order), db::kStepBeginning);
}

// A list with no entries is valid, unlike a missing file: starting the order succeeds, and each
// direction reports its own limit at once.
TEST_F(RecordOrderTest, EmptySearchListEndsAtOnceBothWays) {
    open_database_with(six_records());
    write_search_list({});
    platform::session().search_list_state = 1;
    db::RecordOrder order;
    db::start_order(order);
    EXPECT_EQ(db::first_record(order), db::kStepEnd);
    EXPECT_EQ(db::last_record(order), db::kStepBeginning);
}

// With no record to show, the search passes over all six. Without a key it reports the end and
// keeps the mode; a waiting space stops it and switches the mode to all records, so the next
// attempt can find something.
TEST_F(RecordOrderTest, DeletedModeWithoutDeletedRecordsRunsToTheEndOrStopsOnSpace) {
    std::vector<TestRecord> records = six_records();
    for (TestRecord& r : records) r.deleted = false;
    open_database_with(records);
    platform::session().display_mode = db::kDisplayDeleted;
    db::RecordOrder order;
    db::start_order(order);
    EXPECT_EQ(db::first_record(order), db::kStepEnd);
    EXPECT_EQ(platform::session().display_mode, db::kDisplayDeleted);

    press({" "});
    EXPECT_EQ(db::first_record(order), db::kStepInterrupted);
    EXPECT_EQ(platform::session().display_mode, db::kDisplayAll);
}

TEST_F(RecordOrderTest, StepShowsItsMarkersAndPutsTheScreenBack) {
    open_database_with(six_records());
    platform::session().display_mode = db::kDisplayNotDeleted;
    // Both rows are saved before any step, as the text to compare with once the markers are gone.
    // The interrupted step is the case to watch, since it leaves in the middle of the skip.
    const std::string rule = row_text(23), message = row_text(24);
    db::RecordOrder order;
    db::start_order(order);
    // A key waiting interrupts the skip over record 2, while the markers are up.
    ASSERT_EQ(db::first_record(order), db::kStepFound);
    press({" "});
    EXPECT_EQ(db::step_record(order), db::kStepInterrupted);
    EXPECT_EQ(row_text(23), rule);
    EXPECT_EQ(row_text(24), message);
}

TEST_F(RecordOrderTest, BadSearchListsReturnToTheMainMenu) {
    struct Case {
        const char* what;
        // The file starts with a 16-bit count, low byte first, followed by 16-bit record numbers.
        // The second case claims three entries and holds one; the third is too short even for the
        // count. Explicit lengths are needed because the bytes include NULs.
        std::string bytes;  // empty: no file
    } cases[] = {
        {"missing", ""},
        {"shorter than its count", std::string("\x03\x00\x01\x00", 4)},
        {"one byte", std::string("\x01", 1)},
    };
    open_database_with(six_records());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so that the missing case really has none.
        std::filesystem::remove(data() / "TEST.SLT");
        if (!c.bytes.empty()) std::ofstream(data() / "TEST.SLT", std::ios::binary) << c.bytes;
        platform::session().search_list_state = 1;
        std::vector<std::uint16_t> entries;
        // Reading the list just reports failure; the message and the exit to the menu belong to
        // start_order.
        EXPECT_FALSE(db::read_search_list(&entries));
        db::RecordOrder order;
        // The message waits for a key (none is queued here) ...
        EXPECT_THROW(db::start_order(order), console::KeysExhausted);
        EXPECT_NE(row_text(24).find("Bad/Missing Search List"), std::string::npos);
        // ... and then leaves for the main menu.
        press({enter()});
        EXPECT_THROW(db::start_order(order), ProgramStarted);
    }
}

// Letters follow the menu position: A is record number, then one letter for each index, then the
// search list. Entries are two rows apart from row 6, so with two indexes the list is D on row 12.
TEST_F(RecordOrderTest, OrderMenuListsIndexesAndTheSearchList) {
    open_database_with(six_records(), {kByName, kByNameInverted}, 2);
    write_search_list({1});
    platform::session().search_list_state = -1;
    press({escape()});
    // Escape returns false and leaves the primary index at 2.
    EXPECT_FALSE(db::choose_primary_index());
    EXPECT_EQ(text_at(6, 20, 17), "A.. Record Number");
    EXPECT_EQ(text_at(8, 20, 8), "B.. NAME");
    EXPECT_EQ(text_at(10, 20, 16), "C.. INVERT(NAME)");
    EXPECT_EQ(text_at(12, 20, 15), "D.. Search List");
    EXPECT_EQ(platform::session().database.primary_index, 2);
    // The current choice is preselected: its help line shows.
    EXPECT_EQ(trim(row_text(24)), "Access records using the index: INVNAME");

    press({"d"});
    EXPECT_TRUE(db::choose_primary_index());
    EXPECT_EQ(platform::session().search_list_state, 1);

    // Choosing record number clears both the primary index and the list state, but the list file
    // stays on disk so that it can be chosen again.
    press({"A"});
    EXPECT_TRUE(db::choose_primary_index());
    EXPECT_EQ(platform::session().database.primary_index, 0);
    EXPECT_EQ(platform::session().search_list_state, -1);
    EXPECT_TRUE(std::filesystem::exists(data() / "TEST.SLT"));
}

// With five indexes the list moves to G on row 18, the last entry.
TEST_F(RecordOrderTest, OrderMenuWithFiveIndexesAndAListUsesLettersAToG) {
    open_database_with(
        six_records(),
        {kByName, kByNameInverted, kByAmount, kBySince, {"UPNAME", "UPPER(NAME)", 'C', 10}});
    write_search_list({1});
    platform::session().search_list_state = -1;
    press({"G"});
    EXPECT_TRUE(db::choose_primary_index());
    EXPECT_EQ(text_at(16, 20, 18), "F.. UPPER(NAME)   ");
    EXPECT_EQ(text_at(18, 20, 15), "G.. Search List");
    EXPECT_EQ(platform::session().search_list_state, 1);
    // H lies past the last entry and is passed over, so the menu goes on waiting. E then picks
    // index 4, as A stands for 0.
    press({"h", "E"});
    EXPECT_TRUE(db::choose_primary_index());
    EXPECT_EQ(platform::session().database.primary_index, 4);
}

// Unlike Escape, this key does not return to the caller: it starts the main menu, which the
// fixture reports as an exception.
TEST_F(RecordOrderTest, MainMenuKeyLeavesTheOrderMenu) {
    open_database_with(six_records());
    press({main_menu_key()});
    EXPECT_THROW(db::choose_primary_index(), ProgramStarted);
}

TEST_F(RecordOrderTest, DisplayModeIsChosenOnRow25AndSaved) {
    open_database_with(six_records());
    // The cases build on each other. N returns false in the third because the second already chose
    // that mode, so their order matters. The unknown key x is passed over.
    struct Case {
        std::vector<std::string> keys;
        std::int16_t mode;
        bool changed;
    } cases[] = {
        {{"d"}, db::kDisplayDeleted, true},     {{"x", "N"}, db::kDisplayNotDeleted, true},
        {{"N"}, db::kDisplayNotDeleted, false}, {{escape()}, db::kDisplayNotDeleted, false},
        {{"a"}, db::kDisplayAll, true},
    };
    for (const Case& c : cases) {
        press(c.keys);
        EXPECT_EQ(db::choose_display_mode(), c.changed);
        EXPECT_EQ(platform::session().display_mode, c.mode);
        const std::string drf = read_data_file("TEST.DRF");
        // The size is asserted before the mode is read at offset 58, so a short file stops the
        // test instead of being read past its end. The saved mode is checked after unchanged
        // choices as well.
        ASSERT_EQ(drf.size(), 256u);
        EXPECT_EQ(u16_at(bytes_of(drf), 58), c.mode);
    }
    press({escape()});
    db::choose_display_mode();
    EXPECT_TRUE(trim(row_text(25)).empty());  // the row is put back
}

// An index key has two forms: the comparison form that compute_index_key returns, and the key
// buffer form, in which a number is a native double.
TEST_F(RecordOrderTest, KeyFormsOfEachKeyType) {
    open_database_with(six_records(),
                       {kByName, kByAmount, kBySince, {"LONG", "NAME+NAME", 'C', 12}});
    db::RecordOrder order;
    db::start_order(order);
    ASSERT_EQ(db::first_record(order), db::kStepFound);  // record 1: SMITH, 12.50, 15 January 1990
    db::RecordEnvironment env;
    const db::IndexKey name = compute_index_key(1, env);
    EXPECT_EQ(name.comparison, "SMITH     ");
    // NAME is padded to ten characters, so the second copy starts at character 11 and a key length
    // of 12 leaves just its first two letters.
    const db::IndexKey cut = compute_index_key(4, env);
    EXPECT_EQ(cut.comparison, "SMITH     SM");  // cut to the key length
    const db::IndexKey amount = compute_index_key(2, env);
    EXPECT_EQ(amount.comparison.size(), 8u);
    // The comparison form holds the number in MBF, so it has to be decoded; copying its bytes into
    // a double would give a wrong value.
    EXPECT_DOUBLE_EQ(expr::decode_mbf(amount.comparison), 12.5);
    const db::IndexKey since = compute_index_key(3, env);
    EXPECT_DOUBLE_EQ(since.number, 2447907);  // the day number

    EXPECT_EQ(db::key_buffer_form(1, "AB"), "AB        ");
    double value = 0;
    // The conversion goes from the MBF text to eight bytes that can be copied straight into a
    // double.
    const std::string buffer = db::key_buffer_form(2, amount.comparison);
    ASSERT_EQ(buffer.size(), 8u);
    std::memcpy(&value, buffer.data(), 8);
    EXPECT_DOUBLE_EQ(value, 12.5);
    // The short value is padded to the key length of 10 in the index's own far memory segment, so
    // nothing of a longer earlier key remains behind it.
    db::load_key_buffer(1, "JONES");
    std::string bound;
    platform::far_copy_from(platform::session().database.indexes[1].key_segment, 0, 10, &bound);
    EXPECT_EQ(bound, "JONES     ");

    // The values being edited rather than the record buffer.
    std::vector<std::string> values = {"!NULL!", "ZED", "1", "", "T"};
    EXPECT_EQ(db::compute_index_key(1, db::ValuesEnvironment(values)).comparison, "ZED       ");
}

// Reading a record by number does not move the index cursor. Without relocating, the next step
// would go on from the old cursor position instead of from the record on show.
TEST_F(RecordOrderTest, RelocatingPutsTheIndexCursorOnTheCurrentRecord) {
    open_database_with(six_records(), {kByName, kByNameInverted}, 1);
    for (int primary : {1, 2}) {
        platform::session().database.primary_index = static_cast<std::uint16_t>(primary);
        db::RecordOrder order;
        db::start_order(order);
        int status = 0, deleted = 0;
        ASSERT_EQ(db::fm_read_record(status, 0, 4, deleted), 0);  // BAKER, by a jump
        // relocate_primary_index takes no argument and finds its record through the session, so
        // the number is set here after the direct read.
        platform::session().database.current_record = 4;
        EXPECT_EQ(db::relocate_primary_index(), 0);
        ASSERT_EQ(db::step_record(order), db::kStepFound);
        // After record 4 the name order goes on to 5 and the inverted order to 3, so a cursor on
        // any other entry would show up in at least one of the two.
        EXPECT_EQ(platform::session().database.current_record, primary == 1 ? 5 : 3);
    }
}

// natural_key_text undoes the inversion and reports it through the flag, which may be null.
// typed_key_buffer goes the other way, from typed text to key bytes.
TEST_F(RecordOrderTest, InvertedKeysReadNaturallyAndTypedValuesInvert) {
    open_database_with(six_records(), {kByNameInverted, kByAmount, kBySince}, 1);
    db::RecordOrder order;
    db::start_order(order);
    ASSERT_EQ(db::first_record(order), db::kStepFound);
    bool inverted = false;
    EXPECT_EQ(db::natural_key_text(1, &inverted), "SMITH     ");
    EXPECT_TRUE(inverted);
    EXPECT_EQ(db::natural_key_text(2, &inverted), "12.5");
    EXPECT_FALSE(inverted);
    EXPECT_EQ(db::natural_key_text(3, nullptr), "01/15/1990");
    std::string expected = "AB        ";
    // Each byte b becomes 255 - b, padding included: A goes from 65 to 190 and a blank from 32 to
    // 223. The text must therefore be padded before it is inverted.
    for (char& c : expected) c = static_cast<char>(255 - static_cast<unsigned char>(c));
    EXPECT_EQ(db::typed_key_buffer(1, "AB", true), expected);
    double value = 0;
    // A number is inverted by changing its sign, not its bytes, so 7.5 becomes -7.5. The returned
    // string is a temporary that lives until the end of the statement, which is why the copy is
    // made within it.
    std::memcpy(&value, db::typed_key_buffer(2, " 7.5", true).data(), 8);
    EXPECT_DOUBLE_EQ(value, -7.5);
    // The two-digit year gives the same day number as 01/15/1990 in the record.
    std::memcpy(&value, db::typed_key_buffer(3, "1/15/90", false).data(), 8);
    EXPECT_DOUBLE_EQ(value, 2447907);
}

}  // namespace
}  // namespace qb::testing

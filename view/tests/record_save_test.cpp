// Saving a record is all or nothing: a write that fails part-way takes back what the save had
// already done, so the index never disagrees with the data file, and Re-try saves it whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/record_buffer.h"
#include "db/tests/order_fixture.h"
#include "engine/faulty_file_system.h"
#include "platform/console/key_queue.h"
#include "platform/session.h"
#include "records/byte_order.h"
#include "view/input_form.h"
#include "view/record_save.h"
#include "view/record_values.h"
#include "view/start_up.h"
#include "view/tests/view_files.h"
#include "view/view_session.h"

namespace qb::view::testing {
namespace {

engine::FaultyFileSystem& faulty() {
    static engine::FaultyFileSystem files(engine::posix_file_system());
    return files;
}
// The file manager of this process opens every file through the faulty file system.
const bool kInstalled = (db::fm_use_file_system(faulty()), true);

class RecordSave : public qb::testing::OrderTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kInstalled);
        OrderTest::SetUp();
        open_database_with(six_records(), {{"BYNAME", "NAME", 'C', 10}}, 1);
        const DatabaseState& database = platform::session().database;
        fields = screen_fields_of(database, default_form(database));
    }
    void TearDown() override {
        faulty().heal();
        OrderTest::TearDown();
    }

    // Record 1 (SMITH) as CHANGE takes it: its values and its keys as read.
    void take_record_one() {
        int status = 0, deleted = 0;
        ASSERT_EQ(db::fm_read_record(status, 0, 1, deleted), 0);
        values = values_from_record(db::read_field_values(), fields, '/');
        db::RecordEnvironment env;
        env.set_record(1, false);
        old_keys = keys_for(env);
    }
    RecordKeys keys_of_values() const {
        ScreenValuesEnvironment env(fields, values, 1, false);
        return keys_for(env);
    }
    IndexCheck index() const {
        return check_index_file(data() / "BYNAME.NDX", data() / "TEST.DBF");
    }

    std::vector<FieldDef> fields;
    std::vector<std::string> values;
    RecordKeys old_keys;
};

// The record's bytes in the data file (header skipped), for record `rec`.
std::string stored_name(const std::string& dbf, int rec) {
    const std::size_t header = u16_at(bytes_of(dbf), 8);
    const std::size_t length = u16_at(bytes_of(dbf), 10);
    return dbf.substr(header + static_cast<std::size_t>(rec - 1) * length + 1, 10);
}

// The n-th write of the save fails (the index page with the old key removed, the record, the
// page with the new key at the commit).  Whatever step failed, the save is taken back: the
// record is as it was and the index holds every record once, under its own key.
class FailingWrite : public RecordSave, public ::testing::WithParamInterface<int> {};

TEST_P(FailingWrite, LeavesTheIndexAgreeingWithTheDataFile) {
    take_record_one();
    values[1] = "ZED";
    const RecordKeys keys = keys_of_values();
    faulty().fail_write(GetParam());
    // The failure opens the error box, which waits for a key: none is queued (the status
    // check discards typed-ahead keys), so the save ends there, after its take-back.
    bool boxed = false;
    try {
        save_changed_record(values, 1, keys, old_keys);
    } catch (const console::KeysExhausted&) {
        boxed = true;
    }
    EXPECT_TRUE(boxed);
    EXPECT_NE(screen_text().find("Exit to Main Menu"), std::string::npos);
    faulty().heal();
    const std::string name = stored_name(read_data_file("TEST.DBF"), 1);
    EXPECT_EQ(name, "SMITH     ");
    const IndexCheck check = index();
    EXPECT_TRUE(check.sound) << check.report;
    EXPECT_EQ(check.entries, 6u);
}

INSTANTIATE_TEST_SUITE_P(EachWrite, FailingWrite, ::testing::Values(1, 2, 3));

TEST_F(RecordSave, AChangeThatKeepsItsKeyTouchesNoIndex) {
    take_record_one();
    values[2] = "99.00";
    const RecordKeys keys = keys_of_values();
    const long writes = faulty().plan().writes;
    const SaveOutcome outcome = save_changed_record(values, 1, keys, old_keys);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(faulty().plan().writes - writes, 1);  // the record alone
    EXPECT_TRUE(index().sound);
}

class EmptyStart : public qb::testing::OrderTest {};

// VIEW on a database without records goes to ENTER with the beep (QXMAIN itself refuses View on
// an empty database, so this start-up only meets it through another caller).
TEST_F(EmptyStart, ViewOnAnEmptyDatabaseStartsInEnterWithTheBeep) {
    open_database_with({});
    ViewSession v;
    load_definitions(v);
    (void)sounds();
    start_view(v, Mode::view);
    EXPECT_EQ(v.mode, Mode::enter);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"1000 30"}));
    open_database_with(six_records());
    ViewSession w;
    load_definitions(w);
    start_view(w, Mode::view);
    EXPECT_EQ(w.mode, Mode::view);
    EXPECT_EQ(w.record, 1);
}

}  // namespace
}  // namespace qb::view::testing

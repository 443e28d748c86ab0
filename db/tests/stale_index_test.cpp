// An index another tool left behind: records appended to the data file since it was last
// written are missing from it, which the open finds from the data file's last record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/tests/order_fixture.h"
#include "platform/session.h"
#include "records/byte_order.h"

namespace qb::testing {
namespace {

class StaleIndexTest : public OrderTest {};

// As python3-dbf appends: the record goes after the others, the header counts it, and no .NDX
// is touched.
void append_outside(const std::filesystem::path& data_file, const std::string& fields) {
    std::fstream file(data_file, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(4);
    unsigned char count[4] = {};
    file.read(reinterpret_cast<char*>(count), 4);
    std::uint32_t records = u32_at(count, 0);
    unsigned char head[2] = {}, length[2] = {};
    file.seekg(8);
    file.read(reinterpret_cast<char*>(head), 2);
    file.read(reinterpret_cast<char*>(length), 2);
    const std::streamoff end = u16_at(head, 0) + std::streamoff{records} * u16_at(length, 0);
    file.seekp(end);
    file << ' ' << fields << '\x1a';
    ++records;
    put_u32(count, 0, records);
    file.seekp(4);
    file.write(reinterpret_cast<const char*>(count), 4);
}

TEST_F(StaleIndexTest, AnIndexWithoutTheLastRecordIsFound) {
    const std::vector<TestIndex> indexes = {{"NAMES", "NAME", 'C', 10},
                                            {"AMOUNTS", "AMOUNT", 'N', 8},
                                            {"UPPERS", "UPPER(NAME)", 'C', 10}};
    open_database_with(six_records(), indexes);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(db::holds_last_record(k)) << k;

    // NAME C10, AMOUNT N7.2, SINCE D8, ACTIVE L1: a key no index holds yet.  The data file is
    // opened again as a later session would find it.
    DatabaseState& database = platform::session().database;
    int status = 0;
    db::fm_close_data(status, 0);
    append_outside(data() / "TEST.DBF", "ZED         99.0020260101T");
    const std::string name =
        platform::session().data_drive.str() + platform::session().data_dir.str() + "TEST.DBF";
    ASSERT_EQ(db::fm_open_data(status, 0, name), 0);
    ASSERT_EQ(db::fm_set_record_buffer(status, 0, database.record_segment), 0);
    ASSERT_EQ(db::fm_record_count(status, 0, database.record_count), 0);
    EXPECT_EQ(database.record_count, 7);
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(db::holds_last_record(k)) << k;
    // The cursor is where an open leaves it: before the first entry.
    std::uint16_t rec = 0;
    EXPECT_EQ(db::fm_index_next(status, 0, rec), 0);
    EXPECT_EQ(rec, 3);  // ADAMS, the first name
}

}  // namespace
}  // namespace qb::testing

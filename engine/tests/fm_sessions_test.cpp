// Two sessions on one data folder: the file manager's lock on the files it writes, and the
// notice of an index that another program left behind its data file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/detail_codes.h"
#include "engine/file_manager.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

using namespace testing;

// One session's file manager, with its own resident area.
struct Manager {
    MapFarMemory far;
    // fm is built from far and from resident's span, so both must stay declared above it: members
    // are built in this order and destroyed in reverse, which lets the manager go before the
    // memory it uses.
    std::unique_ptr<ResidentArea> resident = std::make_unique<ResidentArea>();
    std::unique_ptr<FileManager> fm = std::make_unique<FileManager>(resident->span(), far);
    // Ten bytes fit the one C(10) field of T.DBF. far gives 0x1000 to the record and 0x1001 to the
    // key.
    std::uint16_t record = far.allocate(10);
    std::uint16_t key = far.allocate(10);

    std::uint16_t detail = 0;  // of the open

    std::uint16_t open(const TempDir& dir) {
        std::uint16_t status = fm->open_data(0, dir.file("T.DBF"));
        // Read before the next call to the manager, so that it is the detail open_data left.
        detail = fm->error_detail();
        fm->set_record_buffer(0, record);
        return status;
    }
    std::uint16_t append(const std::string& name) {
        std::string image = name;
        image.resize(10, ' ');
        far.put(record, image);
        std::uint16_t rec = 0;
        std::uint16_t status = fm->append_record(0, &rec);
        // The commit lets another session read the record. A refused append returns its own status
        // without a commit, so error_detail still tells of the append.
        return status == kFmOk ? fm->commit_data(0) : status;
    }
};

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FmSessions, ASecondSessionGetsTheFilesReadOnlyUntilTheFirstClosesThem) {
    TempDir dir;
    ASSERT_TRUE(create_dbf(dir.file("T.DBF"), {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(create_ndx(dir.file("T.NDX"), KeyType::character, 10, "NAME"));
    Manager first, second;
    ASSERT_EQ(first.open(dir), kFmOk);
    EXPECT_EQ(first.detail, 0);
    ASSERT_EQ(first.fm->open_index(0, dir.file("T.NDX")), kFmOk);
    ASSERT_EQ(first.append("FIRST"), kFmOk);

    ASSERT_EQ(second.open(dir), kFmOk);
    EXPECT_EQ(second.detail, kDetailInUse);
    ASSERT_EQ(second.fm->open_index(0, dir.file("T.NDX")), kFmOk);
    EXPECT_EQ(second.fm->error_detail(), kDetailInUse);
    // Compared again after second's shutdown, so a write held back until the close would show up
    // too.
    const std::string before = bytes_of(dir.file("T.DBF"));
    // It reads what the first committed, and every write is refused.
    std::uint16_t count = 0, deleted = 0;
    ASSERT_EQ(second.fm->record_count(0, &count), kFmOk);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(second.fm->read_record(0, 1, &deleted), kFmOk);
    EXPECT_EQ(second.far.text(second.record, 5), "FIRST");
    EXPECT_EQ(second.append("SECOND"), kFmInvalid);
    EXPECT_EQ(second.fm->error_detail(), kDetailReadOnly);
    EXPECT_EQ(second.fm->write_record(0, 1), kFmInvalid);
    EXPECT_EQ(second.fm->delete_record(0, 1), kFmInvalid);
    second.fm->set_key_buffer(0, second.key);
    second.far.put(second.key, "SECOND    ");
    EXPECT_NE(second.fm->index_insert(0, 1), kFmOk);
    second.fm->shutdown();
    EXPECT_EQ(bytes_of(dir.file("T.DBF")), before);

    // The lock passes to the next program of the first session with its descriptors.
    first.fm->prepare_handover();
    // prepare_handover has to run first: the new manager is built over the same resident area,
    // before the assignment destroys the old one. The append below then works without opening the
    // file or setting the record buffer again.
    first.fm = std::make_unique<FileManager>(first.resident->span(), first.far);
    ASSERT_EQ(first.append("AGAIN"), kFmOk);
    Manager third;
    ASSERT_EQ(third.open(dir), kFmOk);
    EXPECT_EQ(third.detail, kDetailInUse);
    third.fm->shutdown();

    first.fm->shutdown();
    // third is reused after its own shutdown; with first now shut down as well, the open reports
    // no detail and the append is accepted.
    ASSERT_EQ(third.open(dir), kFmOk);
    EXPECT_EQ(third.detail, 0);
    EXPECT_EQ(third.append("THIRD"), kFmOk);
    third.fm->shutdown();
}

// Sets access and modification time alike, to whole seconds with no nanoseconds, so the
// differences between files are exact.
void set_modified(const std::string& path, std::time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FmSessions, AnIndexOlderThanItsDataFileIsStaleUntilRebuiltNotUntilWrittenAgain) {
    TempDir dir;
    ASSERT_TRUE(create_dbf(dir.file("T.DBF"), {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(create_ndx(dir.file("OLD.NDX"), KeyType::character, 10, "NAME"));
    ASSERT_TRUE(create_ndx(dir.file("NEW.NDX"), KeyType::character, 10, "NAME"));
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* what;
        std::time_t data, old_index, new_index;  // modification times
        // The flag expected for OLD.NDX; NEW.NDX is expected to give 0 in each case.
        std::uint16_t old_stale;
    };
    // OLD.NDX is 3600 seconds behind the data file in the first case, 1 second behind in the
    // second and 3540 seconds ahead in the third, so only the first expects a stale index.
    const Case cases[] = {
        {"another tool changed the data file an hour later", now, now - 3600, now, 1},
        {"within the two seconds of a copy", now, now - 1, now, 0},
        {"the index written after the data file", now - 3600, now - 60, now, 0},
    };
    // Opens the data file and both indexes; the staleness of OLD and NEW.
    auto open_all = [&](Manager& m) {
        // -1 stands for a failed open or query and is in no expected pair, so the comparison in
        // the caller fails.
        std::pair<int, int> stale{-1, -1};
        // Neither 0 nor 1, so a first query that succeeds without setting the flag is noticed.
        std::uint16_t flag = 9;
        if (m.open(dir) != kFmOk || m.fm->open_index(0, dir.file("OLD.NDX")) != kFmOk ||
            m.fm->open_index(1, dir.file("NEW.NDX")) != kFmOk)
            return stale;
        if (m.fm->index_out_of_date(0, 0, &flag) == kFmOk) stale.first = flag;
        if (m.fm->index_out_of_date(1, 0, &flag) == kFmOk) stale.second = flag;
        return stale;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_modified(dir.file("T.DBF"), c.data);
        set_modified(dir.file("OLD.NDX"), c.old_index);
        set_modified(dir.file("NEW.NDX"), c.new_index);
        Manager m;
        EXPECT_EQ(open_all(m), std::make_pair(int{c.old_stale}, 0));
        m.fm->shutdown();
    }

    // This session's own writes keep its indexes as new as the data file, even where the record
    // change touched no key; a stale index stays stale.
    set_modified(dir.file("T.DBF"), now - 3600);
    set_modified(dir.file("OLD.NDX"), now - 7200);
    set_modified(dir.file("NEW.NDX"), now - 3600);
    {
        Manager m;
        EXPECT_EQ(open_all(m), std::make_pair(1, 0));
        // Changes the data file without any index_insert, so a newer time on NEW.NDX cannot come
        // from a key.
        ASSERT_EQ(m.append("WRITTEN"), kFmOk);
        m.fm->shutdown();
    }
    auto modified = [&](const char* name) {
        struct stat info {};
        EXPECT_EQ(::stat(dir.file(name).c_str(), &info), 0);
        return info.st_mtim.tv_sec;
    };
    EXPECT_GE(modified("NEW.NDX"), modified("T.DBF"));
    EXPECT_GE(modified("T.DBF"), now);
    // The append must not renew this time, or the next open would take the stale index for a
    // current one.
    EXPECT_EQ(modified("OLD.NDX"), now - 7200);
}

}  // namespace
}  // namespace qb::engine

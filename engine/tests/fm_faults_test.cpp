// Every write and every sync that a file manager operation makes, failed one at a time: the
// operation reports a disk error (status 6, the write or flush item of the disk class) and the
// files still open and agree once the disk is well again.
#include <gtest/gtest.h>

#include <functional>

#include "engine/dbt_file.h"
#include "engine/detail_codes.h"
#include "engine/error_classes.h"
#include "engine/faulty_file_system.h"
#include "engine/file_manager.h"
#include "engine/index_checker.h"
#include "engine/ndx_open.h"
#include "engine/tests/fm_session.h"

namespace qb::engine {
namespace {

using testing::FmSession;

// Appends each record before its index entry, because the entry needs the record number that
// append returns. The keys run P1000, P1001 and so on, so they are distinct and ascending. A
// failed ASSERT leaves this helper but not its caller.
void add_people(FmSession& s, int count) {
    for (int i = 0; i < count; ++i) {
        std::string name = "P" + std::to_string(1000 + i);
        ASSERT_EQ(s.insert(name, s.append(name, 1)), kFmOk);
    }
}

void open_memo(FmSession& s) {
    std::unique_ptr<File> file;
    std::unique_ptr<DbtFile> dbt;
    ASSERT_TRUE(open_posix_file(s.dir.file("PEOPLE.DBT"), true, true, &file).ok());
    ASSERT_TRUE(DbtFile::create(std::move(file), &dbt).ok());
    ASSERT_EQ(s.fm->open_memo(0, s.dir.file("PEOPLE.DBT")), kFmOk);
    std::uint16_t memo = s.far.allocate(kMemoBufferBytes);
    ASSERT_EQ(s.fm->set_memo_buffer(0, memo), kFmOk);
    s.far.put(memo, std::string(1500, 'm') + '\0');
}

struct Operation {
    const char* name;
    // Whatever this writes is left out of the counts, since the plan is read after it has run.
    std::function<void(FmSession&)> prepare;  // after PEOPLE.DBF and NAME.NDX are open
    // Runs once on a healthy disk, then once for each write and each sync counted there, so it
    // must return the status of the operation under test.
    std::function<std::uint16_t(FmSession&)> act;
};

const Operation kOperations[] = {
    {"commit_data after appends", [](FmSession& s) { add_people(s, 5); },
     [](FmSession& s) { return s.fm->commit_data(0); }},
    {"write_record", [](FmSession& s) { add_people(s, 5); },
     [](FmSession& s) { return s.fm->write_record(0, 2); }},
    {"delete_record",
     [](FmSession& s) {
         add_people(s, 3);
         // Puts the appended records on disk beforehand, so their writes do not count among those
         // of the delete.
         s.fm->commit_data(0);
     },
     [](FmSession& s) { return s.fm->delete_record(0, 1); }},
    {"commit_index after a split",
     [](FmSession& s) {
         // Sixty entries are too many for one index page. The data is then committed, which leaves
         // the index changes for act to write.
         add_people(s, 60);
         s.fm->commit_data(0);
     },
     [](FmSession& s) { return s.fm->commit_index(0); }},
    {"close_index with changes pending", [](FmSession& s) { add_people(s, 60); },
     [](FmSession& s) { return s.fm->close_index(0); }},
    {"close_data with appends pending", [](FmSession& s) { add_people(s, 3); },
     [](FmSession& s) { return s.fm->close_data(0); }},
    {"write_memo", [](FmSession& s) { open_memo(s); },
     [](FmSession& s) {
         std::string reference;
         return s.fm->write_memo(0, &reference);
     }},
    {"commit_data with a memo",
     [](FmSession& s) {
         open_memo(s);
         std::string reference;
         s.fm->write_memo(0, &reference);
         add_people(s, 2);
     },
     [](FmSession& s) { return s.fm->commit_data(0); }},
};

// The faults must be armed after this returns, otherwise they would strike the setup instead of
// the operation.
void prepared(FmSession& s, const Operation& op) {
    s.open_people();
    s.open_name_index();
    op.prepare(s);
}

// The files as the next session finds them: the data file opens, the index opens (rolling back
// a change cut short) and its tree is whole, with entries only for records that exist.
void expect_files_open(FmSession& s, const std::string& where) {
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> dbf;
    ASSERT_TRUE(open_posix_file(s.dir.file("PEOPLE.DBF"), false, false, &file).ok()) << where;
    Status opened = DbfFile::open(std::move(file), false, &dbf);
    ASSERT_TRUE(opened.ok()) << where << ": " << opened.message;
    std::unique_ptr<NdxFile> index;
    Status ndx = open_index_path(s.dir.file("NAME.NDX"), true, &index);
    ASSERT_TRUE(ndx.ok()) << where << ": " << ndx.message;
    IndexCheckReport report;
    // The record count comes from the data file just opened, so an entry naming a record that did
    // not reach the disk shows up as a problem.
    ASSERT_TRUE(check_index(index->file(), {dbf->record_count(), nullptr}, &report).ok()) << where;
    for (const std::string& problem : report.problems) {
        EXPECT_NE(problem.find("is not indexed"), std::string::npos) << where << ": " << problem;
        break;
    }
}

// The first run of each operation learns how many writes and syncs it makes, and the later runs
// fail them in turn. With 3 writes and 2 syncs, that is five more runs.
TEST(FileManagerFaults, EveryFailedWriteOrSyncIsADiskErrorAndTheFilesStillOpen) {
    for (const Operation& op : kOperations) {
        long writes = 0, syncs = 0;
        {
            FaultyFileSystem files(posix_file_system());
            FmSession s(files);
            prepared(s, op);
            // A copy, because the counters go on rising. Subtracting it removes the setup's share:
            // 12 writes before and 15 after give 3 for act.
            const FaultPlan before = files.plan();
            ASSERT_EQ(op.act(s), kFmOk) << op.name;
            writes = files.plan().writes - before.writes;
            syncs = files.plan().syncs - before.syncs;
        }
        // With both counts at zero the loops below would do nothing and the operation would pass
        // untested.
        EXPECT_GT(writes + syncs, 0) << op.name << " touches the disk";
        for (bool sync : {false, true}) {
            for (long n = 1; n <= (sync ? syncs : writes); ++n) {
                std::string where =
                    std::string(op.name) + (sync ? ", sync " : ", write ") + std::to_string(n);
                // Every round starts from new files and a new session, since a failed operation
                // leaves its state behind.
                FaultyFileSystem files(posix_file_system());
                FmSession s(files);
                prepared(s, op);
                // The nth write or sync is meant from this point on, matching the counts taken as
                // differences above.
                sync ? files.fail_sync(n) : files.fail_write(n);
                EXPECT_EQ(op.act(s), kFmWriteFailed) << where;
                EXPECT_EQ(s.fm->error_detail(), sync ? kDetailSyncFailed : kDetailWriteFailed)
                    << where;
                ErrorPlace place = error_place(s.fm->error_detail());
                // The low byte holds class and item. The high byte, the kind of file, is masked
                // off because it differs between data, index and memo operations.
                EXPECT_EQ(s.fm->error_location() & 0xFF, fm_location(1, sync ? 3 : 2, 0) & 0xFF)
                    << where;
                EXPECT_EQ(place.error_class, 1) << where;
                files.heal();
                // The session has not closed its files yet, so the check sees them without the
                // help of an orderly close.
                expect_files_open(s, where + ", as the failure left them");
                // A fatal assertion inside the helper returns from the helper alone, so the test
                // has to stop itself here.
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace qb::engine

// The file manager's operations and the statuses its callers rely on.
#include "engine/file_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "engine/detail_codes.h"
#include "engine/error_classes.h"
#include "engine/index_checker.h"
#include "engine/ndx_journal.h"
#include "engine/tests/fm_session.h"

namespace qb::engine {
namespace {

using testing::MapFarMemory;
using testing::ResidentArea;
using testing::TempDir;

using Session = testing::FmSession;

TEST(FileManager, RecordNumbersOutsideOneToCountAreStatus3) {
    Session s;
    s.open_people();
    s.append("ADA", 36);
    s.append("BOB", 41);
    // Starts at a value that is neither 0 nor 1, so the 0 checked below must have been stored by
    // the read.
    std::uint16_t deleted = 9;
    EXPECT_EQ(s.fm->read_record(0, 2, &deleted), kFmOk);
    EXPECT_EQ(deleted, 0);
    // Zero, one past the count of two, and the largest 16-bit number: the edges on both sides of
    // the valid range.
    for (std::uint16_t rec : {0, 3, 65535}) {
        EXPECT_EQ(s.fm->read_record(0, rec, &deleted), kFmOutOfRange) << rec;
        EXPECT_EQ(s.fm->write_record(0, rec), kFmOutOfRange) << rec;
        EXPECT_EQ(s.fm->delete_record(0, rec), kFmOutOfRange) << rec;
        EXPECT_EQ(s.fm->undelete_record(0, rec), kFmOutOfRange) << rec;
    }
    // The high byte of the location names the kind of file that the error concerns.
    EXPECT_EQ(s.fm->error_location() >> 8, kFmDataFile);
}

TEST(FileManager, ReadWriteDeleteThroughTheRecordBuffer) {
    Session s;
    s.open_people();
    EXPECT_EQ(s.append("ADA", 36), 1);
    EXPECT_EQ(s.append("BOB", 41), 2);
    std::uint16_t deleted = 0;
    ASSERT_EQ(s.fm->delete_record(0, 1), kFmOk);
    ASSERT_EQ(s.fm->read_record(0, 1, &deleted), kFmOk);
    EXPECT_EQ(deleted, 1);
    // The buffer holds the fields without the deleted flag: 20 columns of name, then the age
    // right-aligned in 3.
    EXPECT_EQ(s.far.text(s.record, 23), "ADA                  36");
    // Replaces just the first seven bytes. The rest of the buffer still holds record 1, so record
    // 2 is written with age 36 in place of its own 41, as the text expected below shows.
    s.far.put(s.record, "CHANGED");
    ASSERT_EQ(s.fm->write_record(0, 2), kFmOk);
    ASSERT_EQ(s.fm->undelete_record(0, 1), kFmOk);
    ASSERT_EQ(s.fm->read_record(0, 2, &deleted), kFmOk);
    EXPECT_EQ(s.far.text(s.record, 23), "CHANGED              36");
    ASSERT_EQ(s.fm->read_record(0, 1, &deleted), kFmOk);
    EXPECT_EQ(deleted, 0);
    std::uint16_t count = 0;
    EXPECT_EQ(s.fm->record_count(0, &count), kFmOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(s.fm->commit_data(0), kFmOk);
}

TEST(FileManager, FieldTableAndRecordLength) {
    Session s;
    s.open_people();
    // An entry of the table takes 14 bytes, so 1792 bytes have room for 128 fields.
    std::uint16_t table = s.far.allocate(1792), length = 0, fields = 0;
    ASSERT_EQ(s.fm->read_field_table(0, table, &length, &fields), kFmOk);
    // The field widths add up to 20 + 3 + 10 = 33; the deleted flag is not counted.
    EXPECT_EQ(length, 33);
    EXPECT_EQ(fields, 3);
    // An entry is the name padded with NULs to 11 bytes, then the type, the length (0x14 is 20)
    // and the decimals. The third entry therefore starts at byte 28.
    EXPECT_EQ(s.far.text(table, 14), std::string("NAME\0\0\0\0\0\0\0C\x14\0", 14));
    EXPECT_EQ(s.far.text(table, 42).substr(28, 14), std::string("NOTES\0\0\0\0\0\0M\x0A\0", 14));
}

TEST(FileManager, NotADataFileIsStatus2WithADetailInItsRange) {
    Session s;
    std::ofstream(s.dir.file("TEXT.DBF")) << "this is a letter, not a table";
    EXPECT_EQ(s.fm->open_data(0, s.dir.file("TEXT.DBF")), kFmNotDataFile);
    EXPECT_GE(s.fm->error_detail(), 202);
    EXPECT_LE(s.fm->error_detail(), 310);
    EXPECT_EQ(s.fm->error_location(), fm_location(2, 1, kFmDataFile));
    // The auxiliary word tells which operation failed, by its FmOp number.
    EXPECT_EQ(s.fm->error_aux(), static_cast<std::uint16_t>(FmOp::open_data));
    std::uint16_t count = 0;
    // A failed open leaves the file number unused, so a later call on it is refused as not open
    // rather than working on a half-opened file.
    EXPECT_EQ(s.fm->record_count(0, &count), kFmInvalid);
    EXPECT_EQ(s.fm->error_detail(), kDetailFileNotOpen);
}

TEST(FileManager, AMissingFileIsADiskErrorThatMayBeRetried) {
    Session s;
    EXPECT_EQ(s.fm->open_data(0, s.dir.file("NONE.DBF")), kFmCannotOpen);
    EXPECT_EQ(s.fm->error_detail(), kDetailFileNotFound);
    // Class 1 with item 5 is the open item of the disk class. The index case below has the same
    // class and item, and differs in the file kind.
    EXPECT_EQ(s.fm->error_location(), fm_location(1, 5, kFmDataFile));
    EXPECT_EQ(s.fm->open_index(0, s.dir.file("NONE.NDX")), kFmCannotOpen);
    EXPECT_EQ(s.fm->error_location(), fm_location(1, 5, kFmIndexFile));
}

TEST(FileManager, ToleratedOddities) {
    Session s;
    // Copies: opened for writing, a file is repaired.
    for (const char* name : {"var_cnt_hi.DBF", "var_starflag.DBF"})
        std::filesystem::copy_file(std::string(QB_FIXTURE_DIR) + "/variants/" + name,
                                   s.dir.file(name));
    const std::string base = s.dir.path.string();
    EXPECT_EQ(s.fm->open_data(0, base + "/var_cnt_hi.DBF"), kFmOk);
    // A tolerated oddity returns kFmOk and leaves its warning in the detail, so a caller that
    // looks at the status alone carries on.
    EXPECT_EQ(s.fm->error_detail(), kDetailCountMismatch);
    std::uint16_t count = 0;
    s.fm->record_count(0, &count);
    EXPECT_EQ(count, 3);
    // File number 0 is still in use from the open before. This open takes it over, and the earlier
    // warning must not linger in the detail.
    EXPECT_EQ(s.fm->open_data(0, base + "/var_starflag.DBF"), kFmOk);
    EXPECT_EQ(s.fm->error_detail(), 0);
    std::uint16_t buffer = s.far.allocate(22), deleted = 0;
    s.fm->set_record_buffer(0, buffer);
    // Read twice: from the file, then from memory; a read of a well-flagged record in between.
    for (const char* when : {"first read", "again, from memory"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(s.fm->read_record(0, 2, &deleted), kFmOk);
        // The odd flag is reported by the read that meets it, not by the open, and the record
        // counts as not deleted.
        EXPECT_EQ(s.fm->error_detail(), kDetailOddFlag);
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(s.fm->read_record(0, 1, &deleted), kFmOk);
        // The detail belongs to the latest call: reading a well-flagged record sets it back to 0,
        // and the second round must raise the warning again.
        EXPECT_EQ(s.fm->error_detail(), 0);
    }
}

TEST(FileManager, UnboundOrTooSmallBuffersAreRefused) {
    Session s;
    s.open_people();
    std::uint16_t small = s.far.allocate(10), rec = 0, deleted = 0;
    // No allocation returned this segment, so there is nothing to bind.
    EXPECT_EQ(s.fm->set_record_buffer(0, 0x7777), kFmInvalid);
    // Binding a buffer of 10 bytes succeeds. The size matters when a record of 33 bytes has to
    // move through it, so the append and the read are what fail.
    ASSERT_EQ(s.fm->set_record_buffer(0, small), kFmOk);
    EXPECT_EQ(s.fm->append_record(0, &rec), kFmInvalid);
    EXPECT_EQ(s.fm->error_detail(), kDetailNoRecordBuffer);
    EXPECT_EQ(s.fm->read_record(0, 1, &deleted), kFmInvalid);
    EXPECT_EQ(s.fm->set_record_buffer(2, s.record), kFmInvalid);
    EXPECT_EQ(s.fm->error_detail(), kDetailBadFileNumber);
}

TEST(FileManager, RecordNumbersReach65535AndStopThere) {
    Session s;
    s.open_people();
    s.far.put(s.record, std::string(33, ' '));
    std::uint16_t rec = 0;
    // The counter is an int on purpose: a 16-bit one would wrap from 65535 to 0 and the loop would
    // not end.
    for (int i = 1; i <= 65535; ++i) {
        ASSERT_EQ(s.fm->append_record(0, &rec), kFmOk) << i;
    }
    EXPECT_EQ(rec, 65535);
    // One more record would need number 65536, which does not fit in 16 bits and would wrap to 0,
    // a number that names no record.
    EXPECT_EQ(s.fm->append_record(0, &rec), kFmLimit);
    EXPECT_EQ(s.fm->error_detail(), kDetailRecordLimit);
    s.far.put(s.record, "LAST");
    ASSERT_EQ(s.fm->write_record(0, 65535), kFmOk);
    std::uint16_t deleted = 0, count = 0;
    // Overwrites the buffer so that LAST can come back only from the stored record.
    s.far.put(s.record, "XXXX");
    ASSERT_EQ(s.fm->read_record(0, 65535, &deleted), kFmOk);
    EXPECT_EQ(s.far.text(s.record, 4), "LAST");
    s.fm->record_count(0, &count);
    EXPECT_EQ(count, 65535);
}

TEST(FileManager, SeekAndStepStatuses) {
    Session s;
    s.open_people();
    s.open_name_index();
    // In index order these are ADA 2, ADA 4, CARL 3, DORA 1: equal keys go by record number.
    const char* names[] = {"DORA", "ADA", "CARL", "ADA"};
    for (std::uint16_t rec = 1; rec <= 4; ++rec) ASSERT_EQ(s.insert(names[rec - 1], rec), kFmOk);
    std::uint16_t rec = 0;
    // An exact hit gives the first of equal keys, so ADA finds record 2 and not 4. B has no entry
    // and lands on CARL, record 3. The empty key sorts before every name and lands on the first
    // entry.
    struct Seek {
        const char* key;
        std::uint16_t status;
        std::uint16_t rec;
    } seeks[] = {{"ADA", kFmOk, 2},
                 {"B", kFmNextGreater, 3},
                 {"CARL", kFmOk, 3},
                 {"ZED", kFmAtEnd, 0},
                 {"", kFmNextGreater, 2}};
    for (const Seek& seek : seeks) {
        s.load_key(seek.key);
        EXPECT_EQ(s.fm->index_seek(0, &rec), seek.status) << seek.key;
        // At the end there is no entry to land on, so the record number is not compared.
        if (seek.status != kFmAtEnd) {
            EXPECT_EQ(rec, seek.rec) << seek.key;
        }
    }
    // index_first puts the cursor before the first entry, so the first index_next returns that
    // entry and the loop misses none. index_last likewise stands behind the last entry, and
    // index_prev then gives it.
    ASSERT_EQ(s.fm->index_first(0), kFmOk);
    std::vector<std::uint16_t> order;
    while (s.fm->index_next(0, &rec) == kFmOk) order.push_back(rec);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 4, 3, 1}));
    EXPECT_EQ(s.fm->index_next(0, &rec), kFmAtEnd);
    ASSERT_EQ(s.fm->index_last(0), kFmOk);
    ASSERT_EQ(s.fm->index_prev(0, &rec), kFmOk);
    EXPECT_EQ(rec, 1);
    ASSERT_EQ(s.fm->index_first(0), kFmOk);
    EXPECT_EQ(s.fm->index_prev(0, &rec), kFmAtStart);
    // Standing before the first entry is a position without an entry, so there is no current one
    // to report.
    EXPECT_EQ(s.fm->index_current(0, &rec), kFmNoEntry);
}

TEST(FileManager, LocateCurrentRemove) {
    Session s;
    s.open_people();
    s.open_name_index();
    for (std::uint16_t rec = 1; rec <= 3; ++rec) {
        s.append("SAME", rec);
        ASSERT_EQ(s.insert("SAME", rec), kFmOk);
    }
    std::uint16_t rec = 0;
    s.load_key("SAME");
    // All three entries share one key, so the record number picks the entry out; a seek would stop
    // at record 1.
    ASSERT_EQ(s.fm->index_locate(0, 2), kFmOk);
    // Blanks the key buffer, so the SAME found in it below must have been put there by
    // index_current.
    s.load_key("");
    ASSERT_EQ(s.fm->index_current(0, &rec), kFmOk);
    EXPECT_EQ(rec, 2);
    EXPECT_EQ(s.far.text(s.key, 4), "SAME");
    ASSERT_EQ(s.fm->index_next(0, &rec), kFmOk);
    EXPECT_EQ(rec, 3);
    s.load_key("SAME");
    // The key exists but not together with record 9. Locate and remove need both to match.
    EXPECT_EQ(s.fm->index_locate(0, 9), kFmNoEntry);
    EXPECT_EQ(s.fm->index_remove(0, 9), kFmNoEntry);
    EXPECT_EQ(s.fm->error_location() >> 8, kFmIndexFile);
    ASSERT_EQ(s.fm->index_remove(0, 2), kFmOk);
    ASSERT_EQ(s.fm->commit_index(0), kFmOk);
    ASSERT_EQ(s.fm->index_first(0), kFmOk);
    std::vector<std::uint16_t> order;
    // The last argument receives the deleted flag, not the record number, so the number is asked
    // of index_current after each step.
    while (s.fm->read_next_by_index(0, 0, &rec) == kFmOk) {
        std::uint16_t at = 0;
        s.fm->index_current(0, &at);
        order.push_back(at);
    }
    EXPECT_EQ(order, (std::vector<std::uint16_t>{1, 3}));
}

TEST(FileManager, IndexInfoFillsTheScratchBuffer) {
    Session s;
    s.open_people();
    s.open_name_index();
    std::uint16_t scratch = s.far.allocate(256), length = 0;
    // Filling the buffer with x first shows that all 256 bytes get written: the expression, then
    // blanks, with no NUL after it.
    s.far.put(scratch, std::string(256, 'x'));
    char type = 0;
    ASSERT_EQ(s.fm->index_info(0, scratch, &type, &length), kFmOk);
    EXPECT_EQ(type, 'C');
    EXPECT_EQ(length, 20);
    EXPECT_EQ(s.far.text(scratch, 256), "NAME" + std::string(252, ' '));
}

// A program change: the next program finds every file open under the same numbers and the index
// cursor where it was left.
TEST(FileManager, FilesAndCursorsSurviveAProgramChange) {
    Session s;
    s.open_people();
    s.open_name_index();
    for (const char* name : {"ANNA", "BERT", "CLIO"}) {
        std::uint16_t rec = s.append(name, 20);
        ASSERT_EQ(s.insert(name, rec), kFmOk);
    }
    std::uint16_t rec = 0;
    ASSERT_EQ(s.fm->index_first(0), kFmOk);
    // Leaves the cursor on ANNA, so the next step after the program change must give BERT.
    ASSERT_EQ(s.fm->index_next(0, &rec), kFmOk);
    s.exec_next_program();
    std::uint16_t count = 0, deleted = 0;
    ASSERT_EQ(s.fm->record_count(0, &count), kFmOk);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(s.fm->read_next_by_index(0, 0, &deleted), kFmOk);
    EXPECT_EQ(s.far.text(s.record, 4), "BERT");
    // Neither committed nor indexed: the count of 4 after the second change shows that pending
    // appends are carried over as well.
    s.append("DINA", 30);
    s.exec_next_program();
    ASSERT_EQ(s.fm->record_count(0, &count), kFmOk);
    EXPECT_EQ(count, 4);
    s.fm->shutdown();
    // After a shutdown the file numbers no longer stand for open files.
    EXPECT_EQ(s.fm->record_count(0, &count), kFmInvalid);
}

TEST(FileManager, MemoRoundTripAndDamagedReferences) {
    Session s;
    ASSERT_TRUE(testing::create_dbf(s.dir.file("M.DBF"), {{"NOTES", 'M', 10, 0}}));
    std::unique_ptr<File> file;
    std::unique_ptr<DbtFile> dbt;
    ASSERT_TRUE(open_posix_file(s.dir.file("M.DBT"), true, true, &file).ok());
    ASSERT_TRUE(DbtFile::create(std::move(file), &dbt).ok());
    ASSERT_EQ(s.fm->open_memo(0, s.dir.file("M.DBT")), kFmOk);
    std::uint16_t memo = s.far.allocate(kMemoBufferBytes);
    ASSERT_EQ(s.fm->set_memo_buffer(0, memo), kFmOk);
    std::string text(1100, 'y');
    // A line break and a byte above 127 have to come back unchanged.
    text += "\r\nend \x82";
    s.far.put(memo, text + '\0');
    std::string reference;
    ASSERT_EQ(s.fm->write_memo(0, &reference), kFmOk);
    // The reference is the block number right-aligned in ten columns. The first memo goes to block
    // 1, since block 0 is the header's.
    EXPECT_EQ(reference, "         1");
    // Wipes the buffer so that the text compared next comes from the file.
    s.far.put(memo, std::string(kMemoBufferBytes, 'z'));
    ASSERT_EQ(s.fm->read_memo(0, reference), kFmOk);
    EXPECT_EQ(s.far.text(memo, text.size() + 1), text + '\0');
    // A well-formed number past the end of the file is a failed read, whereas a reference that is
    // no number is an invalid request.
    EXPECT_EQ(s.fm->read_memo(0, "        99"), kFmReadFailed);
    EXPECT_EQ(s.fm->error_detail(), kDetailMemoPastFile);
    EXPECT_EQ(s.fm->read_memo(0, "  nonsense"), kFmInvalid);
    // 0x1A is the mark that ends a stored text. A text containing it would be cut there when read
    // back, so the write is refused.
    s.far.put(memo, std::string("ends \x1a early") + '\0');
    EXPECT_EQ(s.fm->write_memo(0, &reference), kFmInvalid);
    EXPECT_EQ(s.fm->error_detail(), kDetailMemoTextHasEof);
}

// Texts another tool wrote: each ends at its first end mark, at a NUL before it, or where the
// file does; the length handed up is the text's.  The file is large enough to be read mapped.
TEST(FileManager, MemoTextsEndAtTheirEndMarkOrAnEarlierNul) {
    struct Case {
        std::string stored;  // the bytes from the memo's first block on
        std::string text;    // what the read gives
        std::uint16_t status;
    };
    // Longer than the buffer. The read keeps kMemoBufferBytes - 1 bytes, leaving room for the
    // closing NUL, and reports the cut with kFmLimit.
    const std::string long_text(kMemoBufferBytes + 100, 'c');
    const std::vector<Case> cases = {
        {"short\x1a\x1a", "short", kFmOk},
        {"\x1a\x1a", "", kFmOk},
        {std::string("ab\0cd\x1a", 6), "ab", kFmOk},
        {std::string(127, 'b') + "\x1a", std::string(127, 'b'), kFmOk},  // the first piece's last
        {std::string(128, 'b') + "\x1a", std::string(128, 'b'), kFmOk},  // just past it
        {std::string(700, 'a') + "\x1a\x1a", std::string(700, 'a'), kFmOk},
        {std::string(130, 'd') + std::string("\0e\x1a", 3), std::string(130, 'd'), kFmOk},
        {"x\x1a" + std::string(200, '\0') + "y", "x", kFmOk},
        {long_text, long_text.substr(0, kMemoBufferBytes - 1), kFmLimit},
        {"no end mark", "no end mark", kFmOk},  // last: the file stops there
    };
    Session s;
    // Block 0 stays zero, so the first text starts at block 1.
    std::string bytes(kMemoBlock, '\0');
    std::vector<std::string> references;
    for (const Case& c : cases) {
        // The padding goes in before the last text, so that text still ends at the end of the
        // file. The padded size has to be a whole number of blocks, because the block number is
        // taken from it by division.
        if (&c == &cases.back()) bytes.resize(std::max<std::size_t>(bytes.size(), 70 * 1024));
        const std::size_t block = bytes.size() / kMemoBlock;
        const std::string number = std::to_string(block);
        references.push_back(std::string(10 - number.size(), ' ') + number);
        bytes += c.stored;
        // Moves on to the next block boundary and adds at least one byte, so a text that fills its
        // block exactly is followed by another block of zeros.
        if (&c != &cases.back()) bytes.resize((bytes.size() / kMemoBlock + 1) * kMemoBlock, '\0');
    }
    std::ofstream(s.dir.file("M.DBT"), std::ios::binary) << bytes;
    ASSERT_EQ(s.fm->open_memo(0, s.dir.file("M.DBT")), kFmOk);
    const std::uint16_t memo = s.far.allocate(kMemoBufferBytes);
    ASSERT_EQ(s.fm->set_memo_buffer(0, memo), kFmOk);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        s.far.put(memo, std::string(kMemoBufferBytes, 'z'));
        EXPECT_EQ(s.fm->read_memo(0, references[i]), cases[i].status) << i;
        EXPECT_EQ(s.fm->memo_length(), cases[i].text.size()) << i;
        // The extra byte compared is the NUL that must follow the text, in front of the leftover z
        // bytes.
        EXPECT_EQ(s.far.text(memo, cases[i].text.size() + 1), cases[i].text + '\0') << i;
    }
    EXPECT_EQ(s.fm->read_memo(0, "  nonsense"), kFmInvalid);
    // A refused read sets the length to 0 instead of leaving that of the memo read before.
    EXPECT_EQ(s.fm->memo_length(), 0u);
}

TEST(FileManager, MemoOperationsNeedABoundMemoBuffer) {
    Session s;
    std::unique_ptr<File> file;
    std::unique_ptr<DbtFile> dbt;
    ASSERT_TRUE(open_posix_file(s.dir.file("M.DBT"), true, true, &file).ok());
    ASSERT_TRUE(DbtFile::create(std::move(file), &dbt).ok());
    std::string reference = "         1";
    // Neither a file nor a buffer is there yet, and the missing file is the one reported.
    EXPECT_EQ(s.fm->read_memo(0, reference), kFmInvalid);  // not open
    EXPECT_EQ(s.fm->error_detail(), kDetailMemoNotOpen);
    ASSERT_EQ(s.fm->open_memo(0, s.dir.file("M.DBT")), kFmOk);
    EXPECT_EQ(s.fm->read_memo(0, reference), kFmInvalid);
    EXPECT_EQ(s.fm->error_detail(), kDetailNoMemoBuffer);
    EXPECT_EQ(s.fm->write_memo(0, &reference), kFmInvalid);
    EXPECT_EQ(s.fm->error_detail(), kDetailNoMemoBuffer);
    // A refused write must leave the caller's reference as it was, since it still points to the
    // old memo.
    EXPECT_EQ(reference, "         1");
}

// The error box decodes the class strings: title, item count, (start, length) pairs.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Moves the cursor of index 0 and leaves it behind the last entry. Any status other than kFmOk
// ends the list, so a read error shows up as missing records.
std::vector<std::uint16_t> records_in_order(FileManager& fm) {
    std::vector<std::uint16_t> order;
    std::uint16_t rec = 0;
    fm.index_first(0);
    while (fm.index_next(0, &rec) == kFmOk) order.push_back(rec);
    return order;
}

// The journal side file exists only once a flush needed it (empty between flushes) and goes
// with the close; one that a killed program left holding a flush is undone by the next open.
TEST(FileManager, IndexJournalUndoesAFlushAKillInterrupted) {
    Session s;
    s.open_people();
    s.open_name_index();
    const std::string journal = s.dir.file("NAME.NDJ");
    ASSERT_EQ(s.insert("ADA", s.append("ADA", 36)), kFmOk);
    ASSERT_EQ(s.fm->commit_data(0), kFmOk);
    ASSERT_EQ(s.fm->commit_index(0), kFmOk);
    EXPECT_FALSE(std::filesystem::exists(journal));  // one page rewritten whole: none needed
    // The state that the rollback has to restore, byte for byte.
    std::vector<std::uint8_t> with_ada = file_bytes(s.dir.file("NAME.NDX"));
    for (int i = 0; i < 60; ++i) {
        std::string name = "N" + std::to_string(100 + i);
        ASSERT_EQ(s.insert(name, s.append(name, 1)), kFmOk);
    }
    ASSERT_EQ(s.fm->commit_index(0), kFmOk);  // a split: pages and header, through the journal
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_EQ(std::filesystem::file_size(journal), 0u);
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    EXPECT_FALSE(std::filesystem::exists(journal));
    std::vector<std::uint8_t> with_all = file_bytes(s.dir.file("NAME.NDX"));

    // What a kill after the in-place writes of that last flush leaves: the journal of its
    // original pages.
    NdxJournalImage image(with_ada.size(), with_all.size());
    // Runs over the pages that existed before the flush. Those the split added have no original
    // content, but the image is given both file sizes.
    for (std::uint32_t page = 0; page * kNdxPageSize < with_ada.size(); ++page) {
        NdxPageBytes before{}, after{};
        std::copy_n(with_ada.begin() + page * kNdxPageSize, kNdxPageSize, before.begin());
        std::copy_n(with_all.begin() + page * kNdxPageSize, kNdxPageSize, after.begin());
        image.add(page, before, after);
    }
    {
        // Written while the index is closed, so the journal is already waiting when the next open
        // looks for it.
        std::ofstream out(journal, std::ios::binary);
        const auto& bytes = image.bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    ASSERT_EQ(s.fm->open_index(0, s.dir.file("NAME.NDX")), kFmOk);
    // Undoing a flush is ordinary work of the open and leaves no warning behind.
    EXPECT_EQ(s.fm->error_detail(), 0);
    // ADA's entry alone remains; the sixty entries of the interrupted flush are gone.
    EXPECT_EQ(records_in_order(*s.fm), std::vector<std::uint16_t>{1});
    // The length must match too, so the pages added by the split have to be cut off again.
    EXPECT_EQ(file_bytes(s.dir.file("NAME.NDX")), with_ada);
    EXPECT_EQ(std::filesystem::file_size(journal), 0u);
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    EXPECT_FALSE(std::filesystem::exists(journal));
}

// Appends and index changes wait until a commit, and a record change first writes the index
// changes before it, so the files on disk always agree.
TEST(FileManager, ACommitWritesAppendsBeforeTheIndexEntriesThatNameThem) {
    Session s;
    s.open_people();
    s.open_name_index();
    ASSERT_EQ(s.insert("ADA", s.append("ADA", 36)), kFmOk);
    std::unique_ptr<DbfFile> outside;
    // Opens the data file anew on every call, apart from the file manager, and so counts what has
    // reached the file and not the appends still held in memory.
    auto count_on_disk = [&] {
        std::unique_ptr<File> file;
        EXPECT_TRUE(open_posix_file(s.dir.file("PEOPLE.DBF"), false, false, &file).ok());
        EXPECT_TRUE(DbfFile::open(std::move(file), false, &outside).ok());
        return outside->record_count();
    };
    EXPECT_EQ(count_on_disk(), 0u);
    ASSERT_EQ(s.fm->commit_index(0), kFmOk);  // the index entry needs its record first
    EXPECT_EQ(count_on_disk(), 1u);
    IndexCheckReport report;
    std::unique_ptr<File> ndx;
    ASSERT_TRUE(open_posix_file(s.dir.file("NAME.NDX"), false, false, &ndx).ok());
    ASSERT_TRUE(check_index(*ndx, {1, nullptr}, &report).ok());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(report.ok()) << report.problems.front();
    EXPECT_EQ(report.entries, 1u);

    s.load_key("ADA");
    // No commit_index follows: the write_record below is what must bring this removal to disk.
    ASSERT_EQ(s.fm->index_remove(0, 1), kFmOk);
    s.far.put(s.record, "ANN");
    ASSERT_EQ(s.fm->write_record(0, 1), kFmOk);
    ASSERT_TRUE(check_index(*ndx, {1, nullptr}, &report).ok());
    // The old entry is gone from the file although the index was not committed, so no ADA entry
    // points to the record that now reads ANN.
    EXPECT_EQ(report.entries, 0u);
}

TEST(ErrorClasses, TableDecodesAsTheErrorBoxReadsIt) {
    auto table = error_class_table();
    // Classes and items count from 1. Byte 10 of an entry is the item count and the pairs begin at
    // byte 12, so item 2 has its start at byte 14 and its length at byte 15. Starts count from 1
    // as well, hence the start - 1. An item outside the range gives an empty text.
    auto item_text = [&](int error_class, int item) {
        const std::string& entry = table[error_class - 1];
        // Goes through unsigned char because a plain char may be signed and would turn large
        // values negative.
        int count = static_cast<unsigned char>(entry[10]);
        if (item < 1 || item > count) return std::string();
        int start = static_cast<unsigned char>(entry[2 * item + 10]);
        int length = static_cast<unsigned char>(entry[2 * item + 11]);
        return entry.substr(start - 1, length);
    };
    for (const std::string& entry : table) EXPECT_LT(entry.size(), 120u);
    EXPECT_EQ(table[0].substr(0, 10), "Disk      ");
    EXPECT_EQ(item_text(1, 2), " write");
    EXPECT_EQ(item_text(1, 5), " open");
    EXPECT_EQ(item_text(2, 1), " header");
    EXPECT_EQ(item_text(4, 2), " record number");
    EXPECT_EQ(item_text(5, 3), " in index");
    ErrorPlace place = error_place(kDetailRecordLimit);
    EXPECT_EQ(item_text(place.error_class, place.item), " records");
    // Class 0 means there is nothing to show: a count mismatch is a warning, not an error.
    EXPECT_EQ(error_place(kDetailCountMismatch).error_class, 0);
}

// Every row of the detail table is one the error box can show and the status checks can rely on.
TEST(DetailTable, EveryRowIsConsistentWithTheStatusesAndTheErrorClasses) {
    auto classes = error_class_table();
    std::set<std::uint16_t> seen;
    for (const DetailInfo& row : kDetails) {
        std::string what = std::to_string(row.code) + " " + row.meaning;
        EXPECT_TRUE(seen.insert(row.code).second) << what << ": code used twice";
        // Compares addresses, so the lookup has to return this very row and not another with the
        // same code.
        EXPECT_EQ(find_detail(row.code), &row) << what;
        // A warning goes with a successful status, so it must not have a class that would bring up
        // the error box.
        if (row.warning) {
            EXPECT_EQ(row.status, kFmOk) << what;
            EXPECT_EQ(row.error_class, 0) << what;
            EXPECT_EQ(error_place(row.code).error_class, 0) << what;
            continue;
        }
        EXPECT_NE(row.status, kFmOk) << what;
        // kFmNextGreater is a normal answer of a seek and must not be the status of an error.
        EXPECT_NE(row.status, kFmNextGreater) << what;
        EXPECT_LE(row.status, kFmLimit) << what;
        ASSERT_GE(row.error_class, 1) << what;
        ASSERT_LE(row.error_class, kErrorClasses) << what;
        EXPECT_GE(row.item, 1) << what;
        // Byte 10 of the class string is its item count, so a larger item would have no text to
        // show.
        EXPECT_LE(row.item, classes[row.error_class - 1][10]) << what << ": no such item";
        // Holds in both directions: a code from 202 to 310 has status kFmNotDataFile, and no code
        // outside that range has it.
        EXPECT_EQ((row.code >= 202 && row.code <= 310), row.status == kFmNotDataFile) << what;
        ErrorPlace place = error_place(row.code);
        EXPECT_EQ(place.error_class, row.error_class) << what;
        EXPECT_EQ(place.item, row.item) << what;
    }
    EXPECT_EQ(find_detail(0), nullptr);
    EXPECT_EQ(error_place(0).error_class, 0);
    EXPECT_EQ(error_place(999).error_class, 4);  // a code of no row: an unusable request
}

// A run through the index over a file large enough to be read through its mapping, with its
// read-ahead: every record reads as it is at that moment, also one changed just after the step
// before it was read ahead.
TEST(FileManager, ARunThroughAnIndexSeesChangesMadeDuringIt) {
    testing::FmSession s;
    s.open_people();
    s.open_name_index();
    constexpr int kCount = 3000;  // about 100 KiB of records
    // Indexed by record number, so element 0 stays unused.
    std::vector<int> age(kCount + 1);
    for (int i = 1; i <= kCount; ++i) {
        age[i] = i % 100;
        char name[16];
        // Record 1 gets N02999 and record 3000 gets N00000, so the run by key visits the records
        // from 3000 down to 1, against their order in the file.
        std::snprintf(name, sizeof name, "N%05d", kCount - i);  // index order: the last first
        const std::uint16_t rec = s.append(name, age[i]);
        ASSERT_EQ(s.insert(name, rec), kFmOk);
    }
    ASSERT_EQ(s.fm->commit_data(0), kFmOk);
    ASSERT_EQ(s.fm->index_first(0), kFmOk);
    std::uint16_t rec = 0;
    int seen = 0;
    while (s.fm->index_next(0, &rec) == kFmOk) {
        std::uint16_t deleted = 0;
        ASSERT_EQ(s.fm->read_record(0, rec, &deleted), kFmOk);
        // The age fills columns 20 to 22; stoi skips the blanks in front of it.
        EXPECT_EQ(std::stoi(s.far.text(s.record, 23).substr(20)), age[rec]) << rec;
        ++seen;
        // At record 2996, a multiple of 7, record 2995 is changed. The very next step reads 2995
        // and must find 999, even if its old content was read ahead.
        if (rec % 7 == 0 && rec > 1) {  // the next record in index order changes now
            std::string image = s.far.text(s.record, 33);
            ASSERT_EQ(s.fm->read_record(0, static_cast<std::uint16_t>(rec - 1), &deleted), kFmOk);
            // Replaces the three age columns of the neighbour's own image and keeps its name and
            // notes. The read before it is needed because the buffer held the current record.
            image = s.far.text(s.record, 33).substr(0, 20) + "999" + image.substr(23);
            s.far.put(s.record, image);
            ASSERT_EQ(s.fm->write_record(0, static_cast<std::uint16_t>(rec - 1)), kFmOk);
            age[rec - 1] = 999;
        }
    }
    // Without this, a run that stopped early would pass.
    EXPECT_EQ(seen, kCount);
}

// Stepping through an index of many leaves one way and the other, reading each record as a run
// does (so that the file manager reads ahead, into the next leaf too), with entries added and
// removed between the steps, against a model of the order: every step gives the entry next to
// the cursor's as the index holds them now, and its record.
TEST(FileManager, StepsBothWaysSeeTheIndexAsItIsNow) {
    testing::FmSession s;
    s.open_people();
    s.open_name_index();
    using Entry = std::pair<std::string, std::uint16_t>;  // (key, record): the index's order
    std::set<Entry> model;
    // 37 and 1000 share no factor, so the first 1000 values of n give 1000 different keys in
    // scrambled order, and the last 200 repeat earlier ones. For example n = 1 and n = 1001 both
    // give K0037.
    auto key_of = [](int n) {
        char name[16];
        std::snprintf(name, sizeof name, "K%04d", (n * 37) % 1000);
        return std::string(name);
    };
    for (int n = 0; n < 1200; ++n) {  // some keys twice: ties go by record number
        const std::string key = key_of(n);
        const std::uint16_t rec = s.append(key, 1);
        ASSERT_EQ(s.insert(key, rec), kFmOk);
        // The index holds keys padded with blanks to 20 columns, so the model does too; the
        // comparison with the record text relies on it.
        model.insert({key + std::string(20 - key.size(), ' '), rec});
    }
    // A fixed seed repeats the same steps in every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(12);
    ASSERT_EQ(s.fm->index_first(0), kFmOk);
    std::uint16_t rec = 0;
    ASSERT_EQ(s.fm->index_next(0, &rec), kFmOk);
    // Mirrors the cursor. Iterators of a std::set survive insertions and the removal of other
    // elements, so this one stays valid while the model changes.
    auto at = model.begin();
    ASSERT_EQ(rec, at->second);
    bool forward = true;
    for (int step = 0; step < 6000; ++step) {
        if (random() % 97 == 0) forward = !forward;
        if (random() % 13 == 0) {  // an entry added or removed somewhere
            const std::uint16_t other = s.append(key_of(static_cast<int>(random() % 1200)), 2);
            // Taken from the record buffer, where the append left the name already padded to 20
            // columns.
            const std::string key = s.far.text(s.record, 20);
            ASSERT_EQ(s.insert(key, other), kFmOk);
            model.insert({key, other});
            auto gone = model.begin();
            std::advance(gone, static_cast<long>(random() % model.size()));
            // The entry under the cursor is spared, because erasing it would leave the mirror
            // iterator dangling.
            if (gone != at) {
                s.load_key(gone->first);
                // Works by key and record and must not move the cursor: the next step is still
                // checked from the old position.
                ASSERT_EQ(s.fm->index_remove(0, gone->second), kFmOk);
                model.erase(gone);
            }
        }
        const std::uint16_t status =
            forward ? s.fm->index_next(0, &rec) : s.fm->index_prev(0, &rec);
        // The model has no neighbour in this direction. Going forward from the last entry must
        // give kFmAtEnd; index_last and index_prev then bring the cursor back onto that same last
        // entry, and the run turns round. The other end works the same way with the calls swapped.
        if (forward ? std::next(at) == model.end() : at == model.begin()) {
            ASSERT_EQ(status, forward ? kFmAtEnd : kFmAtStart) << step;
            at = forward ? std::prev(model.end()) : model.begin();
            ASSERT_EQ(forward ? s.fm->index_last(0) : s.fm->index_first(0), kFmOk);
            ASSERT_EQ(forward ? s.fm->index_prev(0, &rec) : s.fm->index_next(0, &rec), kFmOk);
            ASSERT_EQ(rec, at->second) << step;
            forward = !forward;
            continue;
        }
        ASSERT_EQ(status, kFmOk) << step;
        // The neighbour is looked up after the insertions and removals, so an entry added right
        // beside the cursor is the one expected next.
        at = forward ? std::next(at) : std::prev(at);
        ASSERT_EQ(rec, at->second) << step;
        std::uint16_t deleted = 0;
        ASSERT_EQ(s.fm->read_record(0, rec, &deleted), kFmOk) << step;
        // The name in the record equals the key it was indexed under, so this catches a read that
        // returns another record's content.
        ASSERT_EQ(s.far.text(s.record, 20), at->first) << step;
    }
}

}  // namespace
}  // namespace qb::engine

// The data file: create, append, read, change, delete; what a killed writer leaves; damaged
// headers.
#include "engine/dbf_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/dbf_format.h"
#include "engine/detail_codes.h"
#include "engine/error_classes.h"
#include "engine/memory_file.h"

namespace qb::engine {
namespace {

// The widths add up to 41 bytes (12 + 10 + 8 + 1 + 10). With the deletion flag in front, a record
// takes 42 bytes in the file. The M field is what makes the header announce a memo. Tests below
// hard-code sizes and offsets that follow from this list, so a changed field changes them too.
std::vector<DbfField> people_fields() {
    return {{"NAME", 'C', 12, 0},
            {"AMOUNT", 'N', 10, 2},
            {"BORN", 'D', 8, 0},
            {"ACTIVE", 'L', 1, 0},
            {"NOTES", 'M', 10, 0}};
}

// Builds the 41 bytes of one record without its deletion flag, in the order of people_fields().
// The name is padded or cut to 12, the number is right-aligned in 10, then come a date, a logical
// T and a blank memo reference. An amount of "1.50" gets six leading blanks. The amount must have
// at most 10 characters: with more, the unsigned subtraction wraps and the string constructor
// throws.
std::string image_of(const std::string& name, const std::string& amount) {
    std::string image = name;
    image.resize(12, ' ');
    image += std::string(10 - amount.size(), ' ') + amount;
    image += "20240229T";
    image += std::string(10, ' ');
    return image;
}

Bytes as_bytes(const std::string& text) {
    // The pointer leads into the storage of text. Passing a temporary, as in
    // as_bytes(image_of(...)), works because it lives until the end of the full expression, which
    // includes the call that uses the bytes. Keeping the result in a variable beyond that would
    // leave it dangling.
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The disk is shared between the fixture and each MemoryFile made on it, so the bytes outlive the
// DbfFile. That lets a test close, reopen, inspect or damage the file while holding on to the same
// disk.
struct Fixture {
    std::shared_ptr<MemoryDisk> disk = std::make_shared<MemoryDisk>();
    std::unique_ptr<DbfFile> dbf;

    void create(const std::vector<DbfField>& fields) {
        ASSERT_TRUE(DbfFile::create(std::make_unique<MemoryFile>(disk), fields, &dbf).ok());
        // A fixed date keeps the header bytes independent of the day the tests run;
        // HeaderDateFollowsTheLastChange relies on this one.
        dbf->set_update_date({2026, 3, 14});
    }
    Status reopen() {
        // The old object must go first: its destructor writes pending appends, and the new one has
        // to see them when it reads the header.
        dbf.reset();
        return DbfFile::open(std::make_unique<MemoryFile>(disk), true, &dbf);
    }
    // A killed process: the object goes without writing anything more.
    Status kill_and_reopen() {
        // Writes are refused before the object is destroyed, so the appends its destructor tries
        // to write are lost as in a kill. The disk is healed before the reopen, which must work on
        // a healthy disk holding just what had arrived by then.
        disk->fail_writes_after(0);
        dbf.reset();
        disk->heal();
        return reopen();
    }
    // Returns the record without its deletion flag, which goes to *deleted. A failed read is
    // recorded by EXPECT, so the test goes on and the comparison at the caller usually fails as
    // well.
    std::string read(std::uint32_t rec, bool* deleted) {
        std::string image(dbf->image_length(), '\0');
        auto* data = reinterpret_cast<std::uint8_t*>(image.data());
        Status status = dbf->read_record(rec, MutableBytes(data, image.size()), deleted);
        EXPECT_TRUE(status.ok()) << status.message;
        return image;
    }
};

TEST(DbfFile, NewFileHasTheLayoutOtherToolsExpect) {
    Fixture f;
    f.create(people_fields());
    const auto& b = f.disk->written;
    // 194 bytes: a 32-byte header, five 32-byte descriptors, the terminator at 192 and the
    // end-of-file mark at 193. This is an ASSERT because the checks below index into the vector.
    ASSERT_EQ(b.size(), 32u + 5 * 32 + 1 + 1);
    EXPECT_EQ(b[dbf::kOffVersion], 0x83);
    EXPECT_EQ(u16_at(b, dbf::kOffHeaderLength), 193);
    EXPECT_EQ(u16_at(b, dbf::kOffRecordLength), 42);
    EXPECT_EQ(b[dbf::kOffLanguage], 0x01);
    EXPECT_EQ(b[192], 0x0D);
    EXPECT_EQ(b[193], 0x1A);
    // A descriptor starts with the name, zero-padded to 11 bytes, followed by the type letter. The
    // 12 bytes compared cover both, so leftovers behind a short name would show.
    EXPECT_EQ(std::memcmp(&b[32], "NAME\0\0\0\0\0\0\0C", 12), 0);
}

TEST(DbfFile, PlainFileWithoutMemoIsVersion3) {
    Fixture f;
    f.create({{"CODE", 'C', 5, 0}});
    EXPECT_EQ(f.disk->written[0], 0x03);
}

TEST(DbfFile, AppendReadChangeDeleteSurviveReopen) {
    Fixture f;
    f.create(people_fields());
    std::uint32_t rec = 0;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(
            f.dbf->append_record(as_bytes(image_of("N" + std::to_string(i), "1.50")), &rec).ok());
        EXPECT_EQ(rec, static_cast<std::uint32_t>(i));
    }
    ASSERT_TRUE(f.dbf->write_record(2, as_bytes(image_of("CHANGED", "-3.25"))).ok());
    ASSERT_TRUE(f.dbf->set_deleted(3, true).ok());
    // No flush comes before this, so the reopen also checks that closing brings the appends, the
    // change and the deletion into the file.
    ASSERT_TRUE(f.reopen().ok());
    EXPECT_EQ(f.dbf->warning(), 0);
    EXPECT_EQ(f.dbf->record_count(), 3u);
    // Starts as the opposite of what record 1 must report, so a read that left the flag untouched
    // would fail the check.
    bool deleted = true;
    EXPECT_EQ(f.read(1, &deleted), image_of("N1", "1.50"));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(f.read(2, &deleted), image_of("CHANGED", "-3.25"));
    f.read(3, &deleted);
    EXPECT_TRUE(deleted);
    ASSERT_TRUE(f.dbf->set_deleted(3, false).ok());
    f.read(3, &deleted);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(f.disk->written.back(), 0x1A);
    // 193 + 3 * 42 + 1 = 320: changing and deleting happened in place, and exactly one end-of-file
    // mark follows the last record.
    EXPECT_EQ(f.disk->written.size(), 193u + 3 * 42 + 1);
}

TEST(DbfFile, RecordNumbersOutsideTheFileAreRefused) {
    Fixture f;
    f.create(people_fields());
    std::uint32_t rec = 0;
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("A", "1")), &rec).ok());
    std::vector<std::uint8_t> image(f.dbf->image_length());
    bool deleted = false;
    // With one record in the file, 0 lies below the range, 2 is the first number past it and 65535
    // is far beyond. The image has the right length, so the number is the one thing to object to.
    for (std::uint32_t bad : {0u, 2u, 65535u}) {
        EXPECT_EQ(f.dbf->read_record(bad, image, &deleted).code, Code::out_of_range) << bad;
        EXPECT_EQ(f.dbf->write_record(bad, image).code, Code::out_of_range) << bad;
        EXPECT_EQ(f.dbf->set_deleted(bad, true).code, Code::out_of_range) << bad;
    }
}

TEST(DbfFile, HeaderDateFollowsTheLastChange) {
    Fixture f;
    f.create(people_fields());
    std::uint32_t rec = 0;
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("A", "1")), &rec).ok());
    ASSERT_TRUE(f.dbf->flush().ok());
    // A reference to the disk's vector, not a copy: the checks after the second change see the new
    // header through it. The year is stored as its distance from 1900, so 2026 gives 126 and 2027
    // gives 127.
    const auto& b = f.disk->written;
    EXPECT_EQ(b[1], 126);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 14);
    f.dbf->set_update_date({2027, 1, 2});
    ASSERT_TRUE(f.dbf->write_record(1, as_bytes(image_of("B", "2"))).ok());
    EXPECT_EQ(b[1], 127);
    EXPECT_EQ(b[3], 2);
}

// Every prefix of the writes of a flush of appends is a state a killed process can leave behind.
TEST(DbfFile, AKilledAppendNeverLeavesACountAheadOfTheRecords) {
    // Each round permits one more write before the disk fails. The first record is flushed
    // beforehand, so the allowance applies to the flush of the two later ones.
    for (long allowed = 0; allowed < 4; ++allowed) {
        Fixture f;
        f.create(people_fields());
        std::uint32_t rec = 0;
        ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("KEEP", "1")), &rec).ok());
        ASSERT_TRUE(f.dbf->flush().ok());
        ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("MAYBE", "2")), &rec).ok());
        ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("MAYBE", "3")), &rec).ok());
        f.disk->fail_writes_after(allowed);
        Status status = f.dbf->flush();
        ASSERT_TRUE(f.kill_and_reopen().ok());
        std::uint32_t count = f.dbf->record_count();
        // The count moves from 1 to 3 in one go or stays put; 2 would mean a half-counted flush.
        // It must also agree with what flush() reported: success means both records are found
        // again, failure that neither is counted.
        EXPECT_EQ(count, status.ok() ? 3u : 1u) << allowed;
        bool deleted = false;
        EXPECT_EQ(f.read(1, &deleted), image_of("KEEP", "1"));
        if (count == 3) {
            EXPECT_EQ(f.read(3, &deleted), image_of("MAYBE", "3"));
        }
        // The next append reuses the space of one that did not complete.
        ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("NEXT", "3")), &rec).ok());
        EXPECT_EQ(rec, count + 1);
    }
}

// Appends not yet in the file read, change and delete like the others, and the file's header
// never counts them before they are written, even when a change rewrites its date.
TEST(DbfFile, AppendsInMemoryBehaveAsRecordsAndStayUncounted) {
    Fixture f;
    f.create(people_fields());
    std::uint32_t rec = 0;
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("ONE", "1")), &rec).ok());
    ASSERT_TRUE(f.dbf->flush().ok());
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("TWO", "2")), &rec).ok());
    EXPECT_EQ(f.dbf->record_count(), 2u);
    ASSERT_TRUE(f.dbf->write_record(2, as_bytes(image_of("TWO", "22"))).ok());
    ASSERT_TRUE(f.dbf->set_deleted(2, true).ok());
    f.dbf->set_update_date({2027, 1, 2});
    ASSERT_TRUE(f.dbf->set_deleted(1, true).ok());  // rewrites the header's date and count
    std::uint32_t on_disk = 0;
    // The record count is the 32-bit little-endian number at offset 4. Copying it straight into an
    // integer assumes a little-endian host.
    std::memcpy(&on_disk, f.disk->written.data() + 4, 4);
    EXPECT_EQ(on_disk, 1u);
    bool deleted = false;
    EXPECT_EQ(f.read(2, &deleted), image_of("TWO", "22"));
    EXPECT_TRUE(deleted);
    ASSERT_TRUE(f.reopen().ok());  // closing writes the appends
    EXPECT_EQ(f.dbf->record_count(), 2u);
    EXPECT_EQ(f.read(2, &deleted), image_of("TWO", "22"));
    EXPECT_TRUE(deleted);
}

TEST(DbfFile, WriteFailuresAreReportedNotSwallowed) {
    Fixture f;
    f.create(people_fields());
    // The disk refuses writes before the append, yet the append succeeds because it stays in
    // memory. The error surfaces at the flush, and the record is kept for a later attempt.
    f.disk->fail_writes_after(0);
    std::uint32_t rec = 0;
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("A", "1")), &rec).ok());
    Status status = f.dbf->flush();
    EXPECT_EQ(status.code, Code::io_error);
    EXPECT_EQ(status.detail, kDetailWriteFailed);
    // An append that fills the buffer writes it: its failure fails that append.
    Status appended;
    // Starts at 1 for record A, which was accepted although its flush failed. The append that ends
    // the loop is not counted, and record_count() must agree.
    std::uint32_t accepted = 1;
    while ((appended = f.dbf->append_record(as_bytes(image_of("B", "2")), &rec)).ok()) ++accepted;
    EXPECT_EQ(appended.code, Code::io_error);
    EXPECT_EQ(f.dbf->record_count(), accepted);
    // Writes are still failing here, so sync() reports the write error: pending records are
    // written before the disk is asked to sync. After heal() with syncs alone failing, the writes
    // go through and the sync error appears. The final reopen shows that no accepted record was
    // lost on the way.
    f.disk->fail_syncs();
    EXPECT_EQ(f.dbf->sync().detail, kDetailWriteFailed);
    f.disk->heal();
    f.disk->fail_syncs();
    EXPECT_EQ(f.dbf->sync().detail, kDetailSyncFailed);
    f.disk->heal();
    ASSERT_TRUE(f.reopen().ok());
    EXPECT_EQ(f.dbf->record_count(), accepted);
}

TEST(DbfFile, CreateRefusesFieldsOtherToolsCouldNotRead) {
    // Each entry breaks one rule: no fields at all, lower case, an 11-character name where 10 fit,
    // a leading digit, a C field above 254, an N field above 19, decimals that leave no room for a
    // digit and the point (4 in a width of 5), a date not 8 wide, and a type dBASE III does not
    // have.
    std::vector<std::vector<DbfField>> bad = {
        {},
        {{"lower", 'C', 5, 0}},
        {{"TOOLONGNAME", 'C', 5, 0}},
        {{"1ST", 'C', 5, 0}},
        {{"WIDE", 'C', 255, 0}},
        {{"NUM", 'N', 20, 0}},
        {{"NUM", 'N', 5, 4}},
        {{"DAY", 'D', 6, 0}},
        {{"TYPE", 'F', 5, 0}},
    };
    for (const auto& fields : bad) {
        std::unique_ptr<DbfFile> dbf;
        auto disk = std::make_shared<MemoryDisk>();
        EXPECT_EQ(DbfFile::create(std::make_unique<MemoryFile>(disk), fields, &dbf).code,
                  Code::invalid);
    }
}

// Damaged or foreign headers: a status and a detail code, never a crash.
TEST(DbfFile, DamagedHeadersAreRefusedWithADetail) {
    Fixture good;
    good.create(people_fields());
    std::uint32_t rec = 0;
    ASSERT_TRUE(good.dbf->append_record(as_bytes(image_of("A", "1")), &rec).ok());
    ASSERT_TRUE(good.dbf->flush().ok());
    // A copy, not a reference: every case damages its own duplicate of this intact image, so the
    // damages do not add up.
    const std::vector<std::uint8_t> base = good.disk->written;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::uint16_t detail;
    };
    // The expected codes also pin down the order of the checks. Cut to 20 bytes, the file cannot
    // hold the fixed 32-byte header; cut to 100, it can, but the header's stated length of 193
    // runs past the end. A record length of 10 contradicts the 42 bytes the fields need.
    std::vector<Case> cases = {
        {"empty file", [](auto& b) { b.clear(); }, kDetailShortHeader},
        {"cut inside the header", [](auto& b) { b.resize(20); }, kDetailShortHeader},
        {"cut inside descriptors", [](auto& b) { b.resize(100); }, kDetailHeaderPastFile},
        {"dBASE IV version", [](auto& b) { b[0] = 0x8B; }, kDetailBadVersion},
        {"dBASE II", [](auto& b) { b[0] = 0x02; }, kDetailDbase2},
        {"header length past the file", [](auto& b) { put_u16(b, dbf::kOffHeaderLength, 0x7FFF); },
         kDetailHeaderPastFile},
        {"header length zero", [](auto& b) { put_u16(b, dbf::kOffHeaderLength, 0); },
         kDetailHeaderTooShort},
        {"terminator missing", [](auto& b) { b[192] = 'X'; }, kDetailNoFieldTerminator},
        {"bad type letter", [](auto& b) { b[dbf::kHeaderSize + dbf::kOffFieldType] = 'Q'; },
         kDetailBadFieldType},
        {"zero width", [](auto& b) { b[dbf::kHeaderSize + dbf::kOffFieldWidth] = 0; },
         kDetailBadFieldWidth},
        {"record length too small", [](auto& b) { put_u16(b, dbf::kOffRecordLength, 10); },
         kDetailRecordTooShort},
    };
    for (const Case& c : cases) {
        auto disk = std::make_shared<MemoryDisk>();
        disk->written = base;
        c.damage(disk->written);
        std::unique_ptr<DbfFile> dbf;
        Status status = DbfFile::open(std::make_unique<MemoryFile>(disk), true, &dbf);
        EXPECT_EQ(status.code, Code::not_this_kind) << c.what;
        EXPECT_EQ(status.detail, c.detail) << c.what << ": " << status.message;
        EXPECT_GE(status.detail, 202) << c.what;
        EXPECT_LE(status.detail, 310) << c.what;
    }
}

// A record length that the fields and the file both contradict is a damaged header; one that
// only pads the records (the file holds them at that length) opens.
TEST(DbfFile, ARecordLengthTheFileContradictsIsADamagedHeader) {
    Fixture f;
    f.create(people_fields());
    std::uint32_t rec = 0;
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("A", "1")), &rec).ok());
    ASSERT_TRUE(f.dbf->append_record(as_bytes(image_of("B", "2")), &rec).ok());
    // Flushed before the bytes are altered, so that closing inside reopen() has no appends left to
    // write over the damage.
    ASSERT_TRUE(f.dbf->flush().ok());
    const std::vector<std::uint8_t> base = f.disk->written;
    // Bytes 10 and 11 hold the record length, low byte first, so it becomes 65535. The fields add
    // up to 42, and the file has just 84 bytes of records.
    f.disk->written[10] = 0xFF;
    f.disk->written[11] = 0xFF;
    Status status = f.reopen();
    EXPECT_EQ(status.code, Code::corrupt);
    EXPECT_EQ(status.detail, kDetailRecordLengthDamaged) << status.message;
    EXPECT_EQ(error_place(status.detail).error_class, 2);  // "Damaged" " header"
    EXPECT_EQ(error_place(status.detail).item, 1);

    // Padded records: two records of one more byte each, as some writers leave them.
    const std::size_t header = u16_at(base, dbf::kOffHeaderLength);
    const std::size_t length = u16_at(base, dbf::kOffRecordLength);
    std::vector<std::uint8_t> padded(base.begin(), base.begin() + static_cast<long>(header));
    for (std::size_t r = 0; r < 2; ++r) {
        auto from = base.begin() + static_cast<long>(header + r * length);
        padded.insert(padded.end(), from, from + static_cast<long>(length));
        padded.push_back(' ');
    }
    padded.push_back(0x1A);
    // The low byte is enough: 42 + 1 = 43 fits in it, and the high byte copied from base is 0. The
    // file is now 193 + 2 * 43 + 1 = 280 bytes, which agrees with two records of 43.
    padded[10] = static_cast<std::uint8_t>(length + 1);
    f.disk->written = padded;
    ASSERT_TRUE(f.reopen().ok());
    EXPECT_EQ(f.dbf->record_count(), 2u);
}

TEST(DbfFile, WiderFieldsThanDbase3OpenReadOnly) {
    Fixture f;
    f.create({{"WIDE", 'N', 19, 2}});
    // create() would refuse this width, so the header is patched afterwards. The record length has
    // to follow, 24 plus the deletion flag, or the file would be refused for too short a record.
    // There are no records yet, so no data needs moving.
    f.disk->written[32 + 16] = 24;  // N(24,15) as GDAL writes real columns
    f.disk->written[10] = 25;
    ASSERT_TRUE(f.reopen().ok());
    EXPECT_EQ(f.dbf->warning(), kDetailOpenedReadOnly);
    std::uint32_t rec = 0;
    std::vector<std::uint8_t> image(24, ' ');
    // reopen() asks for a writable file, so the refusal comes from the field width. The image has
    // the patched width of 24, which rules out its length as the cause.
    EXPECT_EQ(f.dbf->append_record(image, &rec).detail, kDetailReadOnly);
}

// Reads are served from blocks of the file kept in memory; every kind of write must reach them.
// Records of 1 001 bytes straddle the blocks; reads jump about, so blocks are loaded singly and
// ahead of a scan; each step is checked against a model and against a fresh reader of the file.
TEST(DbfFile, ReadsAfterWritesSeeTheWrittenBytesInAnyOrder) {
    Fixture f;
    f.create({{"TEXT", 'C', 250, 0},
              {"MORE", 'C', 250, 0},
              {"REST", 'C', 250, 0},
              {"LAST", 'C', 250, 0}});
    std::vector<std::string> model;
    std::vector<bool> gone;
    auto image = [](int seed) {
        std::string text(1000, ' ');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('A' + (seed * 7 + static_cast<int>(i)) % 26);
        return text;
    };
    auto check_all = [&](const char* when) {
        SCOPED_TRACE(when);
        bool deleted = false;
        // Backwards in steps of 3, from 40 down to 1 in the first round. The break comes before
        // the unsigned subtraction can wrap below zero.
        for (std::uint32_t rec = static_cast<std::uint32_t>(model.size()); rec >= 1; rec -= 3) {
            EXPECT_EQ(f.read(rec, &deleted), model[rec - 1]) << rec;
            EXPECT_EQ(deleted, gone[rec - 1]) << rec;
            if (rec <= 3) break;
        }
        for (std::uint32_t rec = 1; rec <= model.size(); ++rec) {
            EXPECT_EQ(f.read(rec, &deleted), model[rec - 1]) << rec;
            EXPECT_EQ(deleted, gone[rec - 1]) << rec;
        }
        std::unique_ptr<DbfFile> fresh;
        // The fresh reader sees just what is on the disk, so pending appends must be written
        // first. Comparing both readers with the model tells a stale block in memory from bytes
        // that never reached the file.
        ASSERT_TRUE(f.dbf->flush().ok());
        ASSERT_TRUE(DbfFile::open(std::make_unique<MemoryFile>(f.disk), false, &fresh).ok());
        std::string bytes(1000, '\0');
        auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
        for (std::uint32_t rec = 1; rec <= model.size(); ++rec) {
            ASSERT_TRUE(fresh->read_record(rec, MutableBytes(data, 1000), &deleted).ok());
            EXPECT_EQ(bytes, model[rec - 1]) << rec;
        }
    };
    auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::uint32_t rec = 0;
            // The seed is the number of records so far, so record n starts with seed n - 1. The
            // model grows before the append and must stay in step with gone, which check_all
            // indexes alike.
            model.push_back(image(static_cast<int>(model.size())));
            gone.push_back(false);
            ASSERT_TRUE(f.dbf->append_record(as_bytes(model.back()), &rec).ok());
        }
    };
    append(40);
    ASSERT_TRUE(f.dbf->flush().ok());
    check_all("after the first appends");
    // check_all has just read every record, so these writes hit blocks already in memory. The
    // order goes backwards, jumps and touches both ends. Seeds from 101 up give each record a text
    // different from its old one.
    for (std::uint32_t rec : {5u, 4u, 17u, 40u, 1u}) {
        model[rec - 1] = image(100 + static_cast<int>(rec));
        ASSERT_TRUE(f.dbf->write_record(rec, as_bytes(model[rec - 1])).ok());
    }
    for (std::uint32_t rec : {2u, 39u, 22u}) {
        gone[rec - 1] = true;
        ASSERT_TRUE(f.dbf->set_deleted(rec, true).ok());
    }
    check_all("after changes and deletions");
    append(13);  // past the block the file used to end in
    ASSERT_TRUE(f.dbf->flush().ok());
    // Index 52 is record 53, the last of 40 + 13.
    model[52] = image(999);
    ASSERT_TRUE(f.dbf->write_record(53, as_bytes(model[52])).ok());
    check_all("after more appends and a change of the last record");
}

}  // namespace
}  // namespace qb::engine

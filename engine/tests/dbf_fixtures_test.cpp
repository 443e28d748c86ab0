// Files other tools wrote (and hand-made variants of them) open with the right values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/detail_codes.h"
#include "engine/memory_file.h"

namespace qb::engine {
namespace {

// One row of the table below. The count takes in records flagged as deleted, so deleted is a part
// of it and not an addition: 5 and 1 mean five readable records, one of them flagged.
struct Expected {
    const char* path;
    std::uint32_t count;
    int deleted;
    std::uint16_t warning;
    std::size_t fields;
    const char* first_field_of_rec1;  // trimmed
};

// Fills status with the outcome of the last step that ran and returns null when either step
// failed, so callers check status before using the result. The file object is moved into the
// DbfFile on the way.
std::unique_ptr<DbfFile> open_fixture(const std::string& path, Status* status) {
    std::unique_ptr<File> file;
    *status = open_posix_file(std::string(QB_FIXTURE_DIR) + "/" + path, false, false, &file);
    std::unique_ptr<DbfFile> dbf;
    // Runs only after the file itself opened, so a failure to open it stays in status instead of
    // being replaced.
    if (status->ok()) *status = DbfFile::open(std::move(file), false, &dbf);
    return dbf;
}

// Cuts one field out of a record image by its offset and width, then drops the padding on the
// right. "abc  " has its last non-blank at 2, so erasing starts at 3. In an all-blank field the
// search gives npos, and npos + 1 wraps to 0, which leaves an empty string.
std::string trimmed(const std::vector<std::uint8_t>& image, const DbfField& field) {
    std::string text(image.begin() + field.offset, image.begin() + field.offset + field.width);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(DbfFixtures, EveryFixtureOpensWithTheRecordsReallyThere) {
    // A nonzero warning goes with a successful open: these files are still usable, and count is
    // what the engine must report for them. The last row has no records and therefore no first
    // value to compare.
    const Expected cases[] = {
        {"gdal-shapelib/GDAL.dbf", 2, 0, kDetailOpenedReadOnly, 3, "abc"},
        {"gdal-shapelib/SHP.dbf", 3, 0, 0, 2, "abc"},
        {"python-dbf/py_memo.DBF", 5, 1, 0, 5, "Alpha"},
        {"python-dbf/py_plain.DBF", 2, 0, 0, 3, "A1"},
        {"variants/var_base.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_addrjunk.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_rsvjunk.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_namejunk.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_ldid01.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_ldid57.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_year26.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_year126.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_pad00.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_pad263.DBF", 3, 1, 0, 4, "apple"},
        {"variants/var_noeof.DBF", 3, 1, kDetailLooseEnd, 4, "apple"},
        {"variants/var_garbage.DBF", 3, 1, kDetailLooseEnd, 4, "apple"},
        {"variants/var_cnt_hi.DBF", 3, 1, kDetailCountMismatch, 4, "apple"},
        {"variants/var_cnt_lo.DBF", 1, 0, kDetailCountMismatch, 4, "apple"},
        {"variants/var_tailspace.DBF", 3, 1, kDetailCountMismatch, 4, "apple"},
        {"variants/var_truncated.DBF", 2, 1, kDetailCountMismatch, 4, "apple"},
        {"variants/var_starflag.DBF", 3, 0, 0, 4, "apple"},
        {"variants/var_lowflag.DBF", 1, 0, 0, 4, "lower"},
        {"variants/var_overflow.DBF", 1, 0, 0, 4, "big"},
        {"variants/var_memo_std.DBF", 4, 0, 0, 2, "r1"},
        {"xbase64/XB.DBF", 1500, 1, 0, 7, "N84438"},
        {"xbase64/ORD.DBF", 13, 0, 0, 2, "abc"},
        {"xbase64-empty/XB.DBF", 0, 0, kDetailLooseEnd, 7, nullptr},
    };
    for (const Expected& c : cases) {
        Status status;
        auto dbf = open_fixture(c.path, &status);
        // Stops the whole test at the first fixture that does not open, because dbf would be null
        // in the lines below.
        ASSERT_TRUE(status.ok()) << c.path << ": " << status.message;
        EXPECT_EQ(dbf->record_count(), c.count) << c.path;
        EXPECT_EQ(dbf->warning(), c.warning) << c.path;
        EXPECT_EQ(dbf->fields().size(), c.fields) << c.path;
        std::vector<std::uint8_t> image(dbf->image_length());
        int deleted_count = 0;
        int odd_flags = 0;
        // Record numbers start at 1 and the last one equals the count. With a count of 0 the body
        // never runs, so the null first value in the table is not touched.
        for (std::uint32_t rec = 1; rec <= dbf->record_count(); ++rec) {
            bool deleted = false;
            Status read = dbf->read_record(rec, image, &deleted);
            ASSERT_TRUE(read.ok()) << c.path << " record " << rec << ": " << read.message;
            deleted_count += deleted;
            // An odd flag is reported as a detail on a read that still succeeds, which is why it
            // is counted after the check on ok().
            odd_flags += read.detail == kDetailOddFlag;
            if (rec == 1) {
                EXPECT_EQ(trimmed(image, dbf->fields()[0]), c.first_field_of_rec1) << c.path;
            }
        }
        EXPECT_EQ(deleted_count, c.deleted) << c.path;
        // Only the starflag fixture may report an odd flag, and for exactly one record; that
        // record is not counted as deleted, as its row expects 0.
        EXPECT_EQ(odd_flags, std::string(c.path).find("starflag") != std::string::npos ? 1 : 0);
    }
}

TEST(DbfFixtures, FieldTableCarriesNamesTypesWidthsDecimals) {
    Status status;
    auto dbf = open_fixture("variants/var_namejunk.DBF", &status);
    ASSERT_TRUE(status.ok());
    // Each field takes 14 bytes in the table, and this fixture has four fields.
    std::vector<std::uint8_t> table(14 * 4);
    dbf->field_table(table);
    // The expected second entry, bytes 14 to 27 of the table: an 11-byte name filled up with NULs,
    // then type, width and decimals. The zeros after QTY matter, since the comparison covers all
    // 14 bytes.
    const std::uint8_t qty[14] = {'Q', 'T', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 'N', 5, 1};
    EXPECT_TRUE(std::equal(qty, qty + 14, table.begin() + 14));
    EXPECT_EQ(dbf->last_update().year, 1999);
}

TEST(DbfFixtures, HeaderYearsOfBothConventionsRead) {
    Status status;
    EXPECT_EQ(open_fixture("variants/var_year26.DBF", &status)->last_update().year, 2026);
    EXPECT_EQ(open_fixture("variants/var_year126.DBF", &status)->last_update().year, 2026);
}

// Memo files: every reference style and terminator other tools write gives the same texts.
TEST(DbtFixtures, MemoVariantsReadTheSameTexts) {
    const char* variants[] = {"std", "one1a", "left", "zero", "nopad", "ld0"};
    // Text lengths of records 1 to 4, the same for each variant. The last record has no text, and
    // reading it must succeed with length 0.
    const std::size_t lengths[] = {10, 18, 600, 0};
    for (const char* variant : variants) {
        std::string base = std::string(QB_FIXTURE_DIR) + "/variants/var_memo_" + variant;
        std::unique_ptr<File> dbf_file, dbt_file;
        ASSERT_TRUE(open_posix_file(base + ".DBF", false, false, &dbf_file).ok());
        ASSERT_TRUE(open_posix_file(base + ".DBT", false, false, &dbt_file).ok());
        std::unique_ptr<DbfFile> dbf;
        std::unique_ptr<DbtFile> dbt;
        ASSERT_TRUE(DbfFile::open(std::move(dbf_file), false, &dbf).ok());
        ASSERT_TRUE(DbtFile::open(std::move(dbt_file), false, &dbt).ok());
        std::vector<std::uint8_t> image(dbf->image_length()), memo(kMemoBufferBytes);
        for (std::uint32_t rec = 1; rec <= 4; ++rec) {
            bool deleted = false;
            ASSERT_TRUE(dbf->read_record(rec, image, &deleted).ok());
            // The memo field is the ten bytes at offset 8 of the image. It is passed on unparsed,
            // padding included, so that the reader has to cope with each style itself.
            std::string reference(image.begin() + 8, image.begin() + 18);
            std::size_t length = 0;
            Status status = dbt->read(reference, memo, &length);
            ASSERT_TRUE(status.ok()) << variant << " " << rec << ": " << status.message;
            EXPECT_EQ(length, lengths[rec - 1]) << variant << " record " << rec;
        }
        // The buffer still holds what the read for record 4 left. An empty string here shows that
        // a read of no text writes a terminator; otherwise the 600 characters of record 3 would
        // show through.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(memo.data())), "");
    }
}

TEST(DbtFixtures, PythonDbfMemosOfSeveralBlocks) {
    std::string base = std::string(QB_FIXTURE_DIR) + "/python-dbf/py_memo.DBT";
    std::unique_ptr<File> file;
    ASSERT_TRUE(open_posix_file(base, false, false, &file).ok());
    std::unique_ptr<DbtFile> dbt;
    ASSERT_TRUE(DbtFile::open(std::move(file), false, &dbt).ok());
    std::vector<std::uint8_t> memo(kMemoBufferBytes);
    std::size_t length = 0;
    ASSERT_TRUE(dbt->read("         6", memo, &length).ok());
    // More than two blocks of 512 bytes (1100 = 2 * 512 + 76), so the read has to run on across
    // block borders.
    EXPECT_EQ(length, 1100u);
    // Reading the shorter text second, into the same buffer, also checks that it is terminated and
    // not followed by the rest of the longer one. Line ends and bytes above 0x7F must come back
    // unchanged.
    ASSERT_TRUE(dbt->read("         5", memo, &length).ok());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memo.data())),
              "line one\r\nline two \x82\x8a caf\x82");
}

// A damaged next-free block in the memo header, past the end or inside the texts: a new text
// still goes right after the last block in the file and the texts already there stay readable.
TEST(DbtFile, NewTextsGoAfterTheFileWhateverTheHeaderClaims) {
    for (std::uint32_t claimed : {0x7FFFFFF0u, 1u}) {
        // The disk is shared with each MemoryFile, so the bytes outlive the DbtFile and can be
        // altered and opened again.
        auto disk = std::make_shared<MemoryDisk>();
        std::unique_ptr<DbtFile> dbt;
        ASSERT_TRUE(DbtFile::create(std::make_unique<MemoryFile>(disk), &dbt).ok());
        std::string first;
        const std::string old_text = "kept";
        ASSERT_TRUE(dbt->write(Bytes(reinterpret_cast<const std::uint8_t*>(old_text.data()),
                                     old_text.size()),
                               &first)
                        .ok());
        // Closed before the header is altered, so that the next open has to take the damaged
        // number from the bytes and no live object still holds the good one.
        dbt.reset();
        std::memcpy(disk->written.data(), &claimed, sizeof claimed);  // little-endian host
        std::size_t before = disk->written.size();
        ASSERT_TRUE(DbtFile::open(std::make_unique<MemoryFile>(disk), true, &dbt).ok());
        std::string second;
        const std::string text = "new";
        ASSERT_TRUE(
            dbt->write(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                       &second)
                .ok());
        // Three bytes of text still take up one whole block.
        EXPECT_EQ(disk->written.size(), before + 512) << claimed;
        // Blocks count from 0, so the file size divided by 512 is the number of the block that
        // comes next: 1024 bytes hold blocks 0 and 1, and the new text gets 2. Nine blanks and one
        // digit make up the ten-character reference.
        EXPECT_EQ(second, std::string(9, ' ') + std::to_string(before / 512)) << claimed;
        std::vector<std::uint8_t> memo(kMemoBufferBytes);
        std::size_t length = 0;
        // Read after the second write, so this fails if the new text landed on the old one.
        ASSERT_TRUE(dbt->read(first, memo, &length).ok());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(memo.data())), old_text) << claimed;
        ASSERT_TRUE(dbt->read(second, memo, &length).ok());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(memo.data())), text) << claimed;
    }
}

// The block number of a memo field as other tools write it: blanks or NULs around the digits;
// anything else is no reference at all.
TEST(DbtFile, MemoReferencesAreBlanksDigitsBlanks) {
    struct Case {
        std::string text;
        bool valid;
        std::uint32_t block;
    };
    // The literal with NULs is split before the 7 because "\07" would be read as a single octal
    // escape, and its length is given because a plain C string would end at the first NUL.
    // 4294967295 is the largest 32-bit number; one more must be refused, not wrapped to 0.
    const Case cases[] = {
        {"         1", true, 1},
        {"      1234", true, 1234},
        {"0000000042", true, 42},
        {"12        ", true, 12},
        {std::string("\0\0\0\0\0\0\0\0\0"
                     "7",
                     10),
         true, 7},
        {std::string("  5\0\0     ", 10), true, 5},
        {"          ", true, 0},
        {"", true, 0},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"99999999999999999999", false, 0},
        {"000000000000000000000042", true, 42},  // leading zeros past nineteen places
        {"00000000000000000000004294967296", false, 0},
        {"1000000000000000000", false, 0},  // nineteen digits, too large for a block
        {"     1 2  ", false, 0},
        {"     12a  ", false, 0},
        {"    -12   ", false, 0},
        {"     +1   ", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 77, so a parse that reports success without storing a block is caught,
        // even where the right answer is 0.
        std::uint32_t block = 77;
        EXPECT_EQ(parse_memo_reference(c.text, &block), c.valid) << '"' << c.text << '"';
        // After a refused reference the test asks nothing of the block value.
        if (c.valid) {
            EXPECT_EQ(block, c.block) << '"' << c.text << '"';
        }
    }
}

}  // namespace
}  // namespace qb::engine

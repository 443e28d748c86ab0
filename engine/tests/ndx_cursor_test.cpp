// Seek statuses, the ends of the index, duplicates, key cutting, locate, unique indexes and the
// cursor carried across a re-open.
#include <gtest/gtest.h>

#include "engine/tests/ndx_test_support.h"

namespace qb::engine {
namespace {

// Names of 5 characters, records 1..n; "M" repeated for every third record.
std::unique_ptr<NdxFile> names_index(std::shared_ptr<MemoryDisk> disk, int n) {
    // With four digits after the K, byte order among these keys is record order, and "M" sorts
    // after all of them. For n = 6 the walk is 1, 2, 4, 5, 3, 6.
    auto index = testing::create_index(disk, KeyType::character, 5, "NAME");
    for (int r = 1; r <= n; ++r) {
        std::string key = r % 3 == 0 ? "M" : "K" + std::to_string(1000 + r);
        EXPECT_TRUE(index->insert(key, static_cast<std::uint32_t>(r)).ok());
    }
    return index;
}

TEST(NdxSeek, StatusesAndCursorPosition) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::numeric, 8, "AMOUNT");
    // Record r holds the even number 2r - 600, so the keys run from -598 to 600 and the record for
    // a key is (key + 600) / 2.
    for (std::uint32_t r = 1; r <= 600; ++r)
        ASSERT_TRUE(index->insert(numeric_key(r * 2.0 - 600), r).ok());
    struct Case {
        double key;
        Code code;
        std::uint32_t record;
    } cases[] = {
        {-598, Code::ok, 1},
        {-1000, Code::not_found, 1},
        {-597, Code::not_found, 2},
        {0, Code::ok, 300},
        {0.5, Code::not_found, 301},
        {600, Code::ok, 600},
        {600.5, Code::end_of_index, 0},
        {-0.0, Code::ok, 300},
    };
    // A missing key leaves the seek on the next larger entry: -597 finds -596, record 2. Beyond
    // the last key the record comes back as 0, and the starting 99 proves that seek wrote it.
    // Negative zero must match 0 by value although its bytes differ.
    for (const Case& c : cases) {
        std::uint32_t rec = 99;
        EXPECT_EQ(index->seek(numeric_key(c.key), &rec).code, c.code) << c.key;
        EXPECT_EQ(rec, c.record) << c.key;
    }
    // After "every key is smaller" the cursor is after the last entry: prev yields the last.
    std::uint32_t rec = 0;
    ASSERT_EQ(index->seek(numeric_key(1e9), &rec).code, Code::end_of_index);
    ASSERT_TRUE(index->prev(&rec).ok());
    EXPECT_EQ(rec, 600u);
    // After a seek, next continues with the following entry.
    ASSERT_EQ(index->seek(numeric_key(1), &rec).code, Code::not_found);
    ASSERT_TRUE(index->next(&rec).ok());
    EXPECT_EQ(rec, 302u);
}

TEST(NdxSeek, ShortAndLongCharacterKeysArePaddedAndCut) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::character, 4, "CODE");
    ASSERT_TRUE(index->insert("AB", 1).ok());       // stored "AB  "
    ASSERT_TRUE(index->insert("ABCDEFG", 2).ok());  // stored "ABCD"
    std::uint32_t rec = 0;
    EXPECT_TRUE(index->seek("AB  ", &rec).ok());
    EXPECT_EQ(rec, 1u);
    EXPECT_TRUE(index->seek("ABCDxyz", &rec).ok());
    EXPECT_EQ(rec, 2u);
    EXPECT_EQ(index->seek("ABC", &rec).code, Code::not_found);  // "ABC " sorts before "ABCD"
    EXPECT_EQ(rec, 2u);
    std::string key;
    // The cursor reports the stored key it landed on, not the key that was sought.
    ASSERT_TRUE(index->current(&key, &rec).ok());
    EXPECT_EQ(key, "ABCD");
    // Remove cuts its key to four bytes just as insert does, so a caller can pass the same uncut
    // value to both.
    EXPECT_TRUE(index->remove("ABCDzz", 2).ok());
    EXPECT_EQ(index->info().key_length, 4);
}

TEST(NdxStep, EndsAndDirectionChanges) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = names_index(disk, 90);
    std::uint32_t rec = 0;
    std::string key;
    // first() puts the cursor before the first entry and last() after the last one. There is no
    // current entry at either place; a next or prev has to step onto one.
    index->first();
    EXPECT_EQ(index->current(&key, &rec).code, Code::end_of_index);
    EXPECT_EQ(index->prev(&rec).code, Code::end_of_index);
    ASSERT_TRUE(index->next(&rec).ok());
    EXPECT_EQ(rec, 1u);  // "K1001"
    EXPECT_EQ(index->prev(&rec).code, Code::end_of_index);
    ASSERT_TRUE(index->next(&rec).ok());  // from before the first again
    EXPECT_EQ(rec, 1u);
    index->last();
    EXPECT_EQ(index->next(&rec).code, Code::end_of_index);
    ASSERT_TRUE(index->prev(&rec).ok());
    EXPECT_EQ(rec, 90u);  // the last "M"
    // Equal keys follow each other by record, and every third record is an "M", so the entry
    // before 90 is 87.
    ASSERT_TRUE(index->prev(&rec).ok());
    EXPECT_EQ(rec, 87u);
    ASSERT_TRUE(index->next(&rec).ok());
    EXPECT_EQ(rec, 90u);
    EXPECT_EQ(index->next(&rec).code, Code::end_of_index);
    // A second next past the end gives the same status again; the cursor stays there and does not
    // wrap around.
    EXPECT_EQ(index->next(&rec).code, Code::end_of_index);
}

// Because 77 and 200 have no common factor, (i * 77) % 200 + 1 visits each record from 1 to 200
// exactly once, in the order 1, 78, 155, 32 and so on.
TEST(NdxDuplicates, KeptInRecordOrderWhateverTheInsertOrder) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::character, 3, "C");
    // 200 equal keys span several leaves (25 per page); insert them out of order.
    for (std::uint32_t i = 0; i < 200; ++i)
        ASSERT_TRUE(index->insert("DUP", (i * 77) % 200 + 1).ok());
    // One entry on each side of the run shows that it keeps its place among other keys. AAA takes
    // position 0, so record i + 1 of the run is expected at position i + 1.
    ASSERT_TRUE(index->insert("AAA", 500).ok());
    ASSERT_TRUE(index->insert("ZZZ", 499).ok());
    auto all = testing::walk_forward(*index);
    ASSERT_EQ(all.size(), 202u);
    for (std::uint32_t i = 0; i < 200; ++i) EXPECT_EQ(all[i + 1].second, i + 1);
    std::uint32_t rec = 0;
    ASSERT_TRUE(index->seek("DUP", &rec).ok());
    EXPECT_EQ(rec, 1u);
    // Locate lands on the exact pair, stepping continues from it.
    ASSERT_TRUE(index->locate("DUP", 150).ok());
    ASSERT_TRUE(index->next(&rec).ok());
    EXPECT_EQ(rec, 151u);
    ASSERT_TRUE(index->locate("DUP", 150).ok());
    ASSERT_TRUE(index->prev(&rec).ok());
    EXPECT_EQ(rec, 149u);
    // An entry is identified by key and record together. Repeating an existing pair is refused,
    // and a record that is absent under a present key counts as not found.
    EXPECT_EQ(index->insert("DUP", 150).code, Code::invalid);
    EXPECT_EQ(index->remove("DUP", 201).code, Code::not_found);
    EXPECT_EQ(index->locate("DUP", 201).code, Code::not_found);
    IndexCheckReport report = testing::check(index->file(), 500);
    // The checker is told there are 500 records and counts each one without an entry as a problem.
    // Records 201 to 498 have none, which makes 298 and leaves no room for a fault in the tree
    // itself.
    EXPECT_EQ(report.problem_count, 498u - 200u) << testing::problems_of(report);
}

TEST(NdxCursor, SurvivesReopenAndChangesMeanwhile) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = names_index(disk, 300);
    std::uint32_t rec = 0;
    // 100 is not a multiple of 3, so record 100 has its own key, K1100. The saved state has to
    // lead back to this pair even after its page has been split.
    ASSERT_TRUE(index->locate("K1100", 100).ok());
    CursorState saved = index->save_cursor();
    index.reset();

    // Another program adds entries around the cursor (splitting its page), then hands over.
    auto other = testing::reopen(disk);
    for (std::uint32_t r = 301; r <= 400; ++r) ASSERT_TRUE(other->insert("K1100", r).ok());
    ASSERT_TRUE(other->remove("K1101", 101).ok());
    other.reset();

    auto again = testing::reopen(disk);
    ASSERT_TRUE(again->restore_cursor(saved).ok());
    std::string key;
    ASSERT_TRUE(again->current(&key, &rec).ok());
    EXPECT_EQ(rec, 100u);
    ASSERT_TRUE(again->next(&rec).ok());
    EXPECT_EQ(rec, 301u);  // equal key, higher record
    // Record 400 is the last of the added duplicates, so the next step has to leave the K1100 run.
    ASSERT_TRUE(again->locate("K1100", 400).ok());
    ASSERT_TRUE(again->next(&rec).ok());
    EXPECT_EQ(rec, 103u);  // K1101 (101) was removed and record 102 is an "M"
}

TEST(NdxCursor, RemovedEntryStillStepsToItsNeighbours) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = names_index(disk, 50);
    std::uint32_t rec = 0;
    ASSERT_TRUE(index->locate("K1010", 10).ok());
    ASSERT_TRUE(index->remove("K1010", 10).ok());
    std::string key;
    // The cursor keeps the place of the removed entry: current finds nothing there, but next goes
    // on to the first entry after it.
    EXPECT_EQ(index->current(&key, &rec).code, Code::not_found);
    ASSERT_TRUE(index->next(&rec).ok());
    EXPECT_EQ(rec, 11u);
    ASSERT_TRUE(index->locate("K1011", 11).ok());
    ASSERT_TRUE(index->prev(&rec).ok());
    EXPECT_EQ(rec, 8u);  // 9 is "M"
    // A saved state fits only an index with the same key length. This one is changed from 5 to 12
    // and must be refused.
    CursorState bad = index->save_cursor();
    bad.key_length = 12;
    EXPECT_EQ(index->restore_cursor(bad).code, Code::invalid);
}

TEST(NdxUnique, OnlyTheFirstRecordOfAKeyIsIndexed) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::character, 4, "CITY", true);
    ASSERT_TRUE(index->insert("ROME", 5).ok());
    // For a key that is already present, insert in a unique index succeeds and adds nothing, so
    // record 5 stays.
    ASSERT_TRUE(index->insert("ROME", 7).ok());
    ASSERT_TRUE(index->insert("OSLO", 6).ok());
    auto all = testing::walk_forward(*index);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1], testing::Entry("ROME", 5));
    EXPECT_TRUE(testing::reopen(disk)->info().unique);
}

TEST(NdxArguments, BadCallsGiveInvalid) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::date, 8, "BORN");
    EXPECT_EQ(index->info().key_length, 8);
    // Date keys must be exactly 8 bytes; unlike character keys they are not padded. The next call
    // has a good key and fails on record number 0 alone.
    EXPECT_EQ(index->insert("short", 1).code, Code::invalid);
    EXPECT_EQ(index->insert(date_key(2451545), 0).code, Code::invalid);
    std::uint32_t rec = 0;
    EXPECT_EQ(index->seek("1234567", &rec).code, Code::invalid);
    EXPECT_EQ(testing::reopen(disk)->info().type, KeyType::date);

    // Key lengths have to lie between 1 and 100, and the expression may be neither empty nor 101
    // characters long. Each row breaks one of these limits.
    struct Bad {
        KeyType type;
        std::uint16_t length;
        std::string expression;
    } bad[] = {{KeyType::character, 0, "A"},
               {KeyType::character, 101, "A"},
               {KeyType::character, 10, ""},
               {KeyType::character, 10, std::string(101, 'A')}};
    for (const Bad& b : bad) {
        std::unique_ptr<NdxFile> out;
        IndexInfo info{b.expression, b.type, b.length, false};
        auto d = std::make_shared<MemoryDisk>();
        EXPECT_EQ(NdxFile::create(std::make_unique<MemoryFile>(d), info, &out).code, Code::invalid);
    }
    std::unique_ptr<NdxFile> read_only;
    ASSERT_TRUE(NdxFile::open(std::make_unique<MemoryFile>(disk), false, &read_only).ok());
    // Key and record are both valid here, so the refusal comes from the index having been opened
    // without write access.
    EXPECT_EQ(read_only->insert(date_key(1), 1).code, Code::invalid);
}

TEST(NdxWrites, FailedWriteLeavesTheFileAsBeforeInMemoryAndReportsIt) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = names_index(disk, 31);  // one full leaf (31 keys of 5 bytes): the next splits
    // The split has to write several pages. One write succeeds and the next fails, which stops the
    // insert after the new page but before any page that leads to it. Writing in the other order
    // would leave the file pointing to a page that was never written.
    disk->fail_writes_after(1);
    Status s = index->insert("K2000", 32);
    EXPECT_EQ(s.code, Code::io_error);
    disk->heal();
    // The cache was dropped: the index answers from the file, which still holds the old tree
    // (only the new, unreachable page was written).
    EXPECT_EQ(testing::walk_forward(*index).size(), 31u);
    IndexCheckReport before = testing::check(index->file(), 31);
    EXPECT_TRUE(before.ok()) << testing::problems_of(before);
    // The same pair goes in once writes work again. Had the failed call left the entry behind,
    // this would be refused as a duplicate.
    ASSERT_TRUE(index->insert("K2000", 32).ok());
    EXPECT_EQ(testing::walk_forward(*index).size(), 32u);
    IndexCheckReport after = testing::check(index->file(), 32);
    EXPECT_TRUE(after.ok()) << testing::problems_of(after);
    ASSERT_TRUE(index->commit().ok());
}

}  // namespace
}  // namespace qb::engine

namespace qb::engine {
namespace {

TEST(NdxRecords, NumbersBeyondSixteenBitsRoundTrip) {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::character, 2, "C");
    // Kept in 16 bits, 65536 would come back as 0; compared as a signed number, 4294967295 would
    // sort before 1. The key is the same throughout, so the record number alone decides the order.
    const std::uint32_t records[] = {65535, 65536, 4294967295u, 1};
    for (std::uint32_t r : records) ASSERT_TRUE(index->insert("AA", r).ok());
    auto all = testing::walk_forward(*testing::reopen(disk));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].second, 1u);
    EXPECT_EQ(all[3].second, 4294967295u);
}

}  // namespace
}  // namespace qb::engine

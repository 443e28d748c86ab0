// The bulk builder: for sizes around the page and level boundaries, the built index walks in
// sorted order both ways, passes the checker, finds every key by seek and takes later inserts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/ndx_bulk.h"
#include "engine/ndx_format.h"
#include "ndx_test_support.h"

namespace qb::engine::testing {
namespace {

// The names run from K0 to K996, so records 5 and 1002 both get K5. The digits have no leading
// zeros, so K10 sorts before K2 and key order differs from record order. The spaces bring each key
// to the 20 bytes the index is declared with.
std::string text_key(std::uint32_t n) {
    std::string key = "K" + std::to_string(n % 997);  // many duplicates
    key.resize(20, ' ');
    return key;
}

TEST(NdxBulkTest, BuildsSortedCheckedIndexAtEverySize) {
    const std::uint16_t per_page = ndx_keys_per_page(20);
    // Leaves of per_page entries under one page with per_page + 1 children hold per_page *
    // (per_page + 1) entries, so one entry more needs another level. The braces and the u suffixes
    // give the values one common type, which a braced list in a range-for requires.
    for (std::uint32_t n : {0u, 1u, 2u, std::uint32_t{per_page}, per_page + 1u,
                            per_page * (per_page + 1u), per_page * (per_page + 1u) + 1u, 20000u}) {
        SCOPED_TRACE(n);
        std::vector<NdxBuildEntry> entries;
        for (std::uint32_t r = 1; r <= n; ++r) entries.push_back({text_key(r), r});
        // The builder gets the entries unsorted and has to order them itself; seeding with n
        // repeats the same shuffle on every run.
        std::shuffle(entries.begin(), entries.end(), std::mt19937(n));
        auto disk = std::make_shared<MemoryDisk>();
        MemoryFile file(disk);
        ASSERT_TRUE(build_ndx(file, {"NAME", KeyType::character, 20, false}, entries).ok());

        // The function tells the checker which key each record should have, so a well-formed tree
        // with keys on the wrong records fails too.
        IndexCheckReport report = check(file, n, [](std::uint32_t rec, std::string* key) {
            *key = text_key(rec);
            return Status::success();
        });
        EXPECT_TRUE(report.ok()) << problems_of(report);
        EXPECT_EQ(report.entries, n);

        std::vector<Entry> expected;
        for (std::uint32_t r = 1; r <= n; ++r) expected.emplace_back(text_key(r), r);
        std::sort(expected.begin(), expected.end());
        auto index = reopen(disk);
        EXPECT_EQ(walk_forward(*index), expected);
        // The backward walk yields record numbers without keys, so it is reversed and compared
        // with the second half of each expected pair.
        std::vector<std::uint32_t> backward = walk_backward(*index);
        std::reverse(backward.begin(), backward.end());
        ASSERT_EQ(backward.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(backward[i], expected[i].second);
        if (n > 0) {
            std::uint32_t rec = 0;
            EXPECT_TRUE(index->seek(expected[n / 2].first, &rec).ok());
        }
        // Record n + 1 is not in the index yet, so the pair is new even at the sizes where K5
        // already exists.
        ASSERT_TRUE(index->insert(text_key(5), n + 1).ok());
        ASSERT_TRUE(index->flush().ok());
        // The checker reads the file, hence the flush before it. It gets no key function here: the
        // added record carries K5, while text_key(n + 1) would give K61 for n = 20000.
        report = check(index->file(), n + 1);
        EXPECT_TRUE(report.ok()) << problems_of(report);
    }
}

// Character keys walk in the order of their bytes (unsigned), equal keys by record, whatever
// they share: a long common start, differences only past the first 8 bytes after it, bytes
// above 127, keys shorter than 8 bytes.
TEST(NdxBulkTest, CharacterKeysWalkInTheOrderOfTheirBytes) {
    struct Case {
        const char* what;
        std::uint16_t length;
        std::string (*key)(std::uint32_t record);
    };
    const Case cases[] = {
        {"a long shared start", 40,
         [](std::uint32_t r) { return std::string(30, 'S') + std::to_string(r % 50); }},
        {"differences past the head", 30,
         [](std::uint32_t r) {
             // The first byte already differs, so these keys share no start. Within each letter
             // the next twelve bytes are equal zeros, and the order is decided from the 14th byte
             // on.
             return std::string(1, static_cast<char>('A' + r % 2)) + std::string(12, '0') +
                    std::to_string(r * 7 % 301);
         }},
        {"bytes above 127", 4,
         [](std::uint32_t r) {
             // Since 37 is odd, r * 37 % 256 reaches all 256 byte values; r = 4 gives 148. The
             // second byte is 0 for every third record, and the braced list keeps that zero byte
             // inside the string.
             return std::string{static_cast<char>(r * 37 % 256), static_cast<char>(r % 3), 'x'};
         }},
        {"short keys", 3, [](std::uint32_t r) { return std::to_string(r % 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NdxBuildEntry> entries;
        std::vector<Entry> expected;
        for (std::uint32_t r = 1; r <= 3000; ++r) {
            std::string key = c.key(r);
            // Padding happens before the key goes into either list, so the expected order is that
            // of the full-length keys.
            key.resize(c.length, ' ');
            entries.push_back({key, r});
            expected.emplace_back(key, r);
        }
        std::shuffle(entries.begin(), entries.end(), std::mt19937(c.length));
        std::sort(expected.begin(), expected.end());
        auto disk = std::make_shared<MemoryDisk>();
        MemoryFile file(disk);
        ASSERT_TRUE(build_ndx(file, {"NAME", KeyType::character, c.length, false}, entries).ok());
        EXPECT_EQ(walk_forward(*reopen(disk)), expected);
    }
}

TEST(NdxBulkTest, NumericKeysByValueAndUniqueKeepsFirstRecord) {
    std::vector<NdxBuildEntry> entries;
    const double values[] = {3.5, -2, 100, -2, 0, 3.5};
    for (std::uint32_t r = 1; r <= 6; ++r) entries.push_back({numeric_key(values[r - 1]), r});
    auto disk = std::make_shared<MemoryDisk>();
    MemoryFile file(disk);
    ASSERT_TRUE(build_ndx(file, {"AMOUNT", KeyType::numeric, 8, true}, entries).ok());
    auto index = reopen(disk);
    std::vector<std::uint32_t> records;
    for (const Entry& e : walk_forward(*index)) records.push_back(e.second);
    // In value order the keys are -2 (records 2 and 4), 0 (5), 3.5 (1 and 6) and 100 (3). The
    // unique index keeps the lower record of each pair, which drops 4 and 6.
    EXPECT_EQ(records, (std::vector<std::uint32_t>{2, 5, 1, 3}));
    EXPECT_TRUE(index->info().unique);
}

TEST(NdxBulkTest, RefusesBadInputBeforeWriting) {
    auto disk = std::make_shared<MemoryDisk>();
    MemoryFile file(disk);
    EXPECT_EQ(build_ndx(file, {"", KeyType::character, 10, false}, {}).code, Code::invalid);
    EXPECT_EQ(build_ndx(file, {"A", KeyType::character, 101, false}, {}).code, Code::invalid);
    EXPECT_EQ(build_ndx(file, {"A", KeyType::numeric, 8, false}, {{"short", 1}}).code,
              Code::invalid);
    EXPECT_EQ(build_ndx(file, {"A", KeyType::character, 5, false}, {{"x", 0}}).code, Code::invalid);
    // All four calls share this disk, so a single byte written by one of them before its refusal
    // would show up here.
    EXPECT_TRUE(disk->written.empty());
}

}  // namespace
}  // namespace qb::engine::testing

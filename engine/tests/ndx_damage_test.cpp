// Damaged index files: every fault gives a status (or a checker problem) with a message, never a
// crash, a hang or a silently wrong walk.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ndx_format.h"
#include "engine/tests/ndx_test_support.h"
#include "records/byte_order.h"

namespace qb::engine {
namespace {

using Image = std::vector<std::uint8_t>;
// Offsets within a tree page: entry 0's child and record.
constexpr std::size_t kChild0 = ndx::kOffEntries + ndx::kOffEntryChild;
constexpr std::size_t kRecord0 = ndx::kOffEntries + ndx::kOffEntryRecord;

std::size_t page_at(std::uint32_t page) {
    return std::size_t{page} * kNdxPageSize;
}
std::uint32_t root_of(const Image& b) {
    return u32_at(b, ndx::kOffRoot);
}
// The second leaf in key order: child 1 of the leftmost interior page above the leaves.
std::uint32_t second_leaf(const Image& b) {
    constexpr std::size_t kGroup = 16;  // numeric keys
    std::uint32_t p = root_of(b);
    while (u32_at(b, page_at(u32_at(b, page_at(p) + kChild0)) + kChild0) != 0)
        p = u32_at(b, page_at(p) + kChild0);
    return u32_at(b, page_at(p) + kChild0 + kGroup);
}

// A three-level tree of 2000 numeric keys: root -> interior -> leaves.
Image healthy_index() {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::numeric, 8, "AMOUNT");
    for (std::uint32_t r = 1; r <= 2000; ++r)
        EXPECT_TRUE(index->insert(numeric_key(r % 997), r).ok());
    return disk->written;
}

struct Damage {
    const char* name;
    std::function<void(Image&)> apply;
};

TEST(NdxDamage, EveryFaultGivesAStatus) {
    const Damage cases[] = {
        {"key length 0", [](Image& b) { b[ndx::kOffKeyLength] = 0; }},
        {"key length 101", [](Image& b) { b[ndx::kOffKeyLength] = 101; }},
        {"entry length unlike the key", [](Image& b) { b[ndx::kOffGroupLength] = 18; }},
        {"truncated file", [](Image& b) { b.resize(b.size() / 2); }},
        {"truncated to the header", [](Image& b) { b.resize(300); }},
        {"root outside the file", [](Image& b) { put_u32(b, ndx::kOffRoot, 100000); }},
        {"root is page 0", [](Image& b) { put_u32(b, ndx::kOffRoot, 0); }},
        {"root points to itself",
         [](Image& b) { put_u32(b, page_at(root_of(b)) + kChild0, root_of(b)); }},
        {"child beyond the file",
         [](Image& b) { put_u32(b, page_at(root_of(b)) + kChild0, 5000); }},
        {"cycle back to the root",
         [](Image& b) {
             std::uint32_t root = root_of(b);
             std::uint32_t child = u32_at(b, page_at(root) + kChild0);
             put_u32(b, page_at(child) + kChild0, root);
         }},
        {"too many keys in a page",
         [](Image& b) { put_u32(b, page_at(root_of(b)) + ndx::kOffKeyCount, 200); }},
        {"leaf keys out of order",
         [](Image& b) {
             std::uint32_t p = root_of(b);
             while (u32_at(b, page_at(p) + kChild0) != 0) p = u32_at(b, page_at(p) + kChild0);
             std::swap_ranges(b.begin() + page_at(p) + 12, b.begin() + page_at(p) + 20,
                              b.begin() + page_at(p) + 12 + 16 * 3);
         }},
        {"keys out of order in a leaf reached by a step",
         [](Image& b) {
             std::uint32_t p = second_leaf(b);
             std::swap_ranges(b.begin() + page_at(p) + 12, b.begin() + page_at(p) + 20,
                              b.begin() + page_at(p) + 12 + 16 * 3);
         }},
        {"a child in a leaf reached by a step",
         [](Image& b) { put_u32(b, page_at(second_leaf(b)) + kChild0 + 16, 2); }},
        {"record number 0 in a leaf",
         [](Image& b) {
             std::uint32_t p = root_of(b);
             while (u32_at(b, page_at(p) + kChild0) != 0) p = u32_at(b, page_at(p) + kChild0);
             put_u32(b, page_at(p) + kRecord0, 0);
         }},
    };
    const Image healthy = healthy_index();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        auto disk = std::make_shared<MemoryDisk>();
        disk->written = healthy;
        d.apply(disk->written);
        std::unique_ptr<NdxFile> index;
        Status opened = NdxFile::open(std::make_unique<MemoryFile>(disk), true, &index);
        IndexCheckReport report;
        MemoryFile file(disk);
        Status checked = check_index(file, {2000, nullptr}, &report);
        EXPECT_TRUE(!checked.ok() || !report.ok());
        if (!opened.ok()) {
            EXPECT_FALSE(opened.message.empty());
            continue;
        }
        // Walk as far as the damage allows: the walk must stop with a status.
        index->first();
        std::uint32_t rec = 0;
        Status s;
        std::size_t steps = 0;
        while ((s = index->next(&rec)).ok()) ASSERT_LT(++steps, 2001u);
        EXPECT_EQ(s.code, Code::corrupt) << s.message;
        EXPECT_FALSE(s.message.empty());
        // The same from the other end.
        index->last();
        steps = 0;
        while ((s = index->prev(&rec)).ok()) ASSERT_LT(++steps, 2001u);
        EXPECT_EQ(s.code, Code::corrupt) << s.message;
        EXPECT_FALSE(s.message.empty());
        // Changes refuse to work on a damaged path rather than making it worse silently.
        for (int k = 0; k < 50; ++k) index->insert(numeric_key(k * 20.0), 3000 + k);
    }
}

}  // namespace
}  // namespace qb::engine

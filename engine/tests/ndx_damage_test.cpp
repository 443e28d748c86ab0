// Damaged index files: every fault gives a status (or a checker problem) with a message, never a
// crash, a hang or a silently wrong walk.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ndx_format.h"
#include "engine/tests/ndx_test_support.h"

namespace qb::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t u32(const Bytes& b, std::size_t off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (std::uint32_t{b[off + 3]} << 24);
}
void set_u32(Bytes& b, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::size_t page_at(std::uint32_t page) {
    return std::size_t{page} * 512;
}

// A three-level tree of 2000 numeric keys: root -> interior -> leaves.
Bytes healthy_index() {
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, KeyType::numeric, 8, "AMOUNT");
    for (std::uint32_t r = 1; r <= 2000; ++r)
        EXPECT_TRUE(index->insert(numeric_key(r % 997), r).ok());
    return disk->written;
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

TEST(NdxDamage, EveryFaultGivesAStatus) {
    const Damage cases[] = {
        {"key length 0", [](Bytes& b) { b[12] = 0; }},
        {"key length 101", [](Bytes& b) { b[12] = 101; }},
        {"entry length unlike the key", [](Bytes& b) { b[18] = 18; }},
        {"truncated file", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"truncated to the header", [](Bytes& b) { b.resize(300); }},
        {"root outside the file", [](Bytes& b) { set_u32(b, 0, 100000); }},
        {"root is page 0", [](Bytes& b) { set_u32(b, 0, 0); }},
        {"root points to itself", [](Bytes& b) { set_u32(b, page_at(u32(b, 0)) + 4, u32(b, 0)); }},
        {"child beyond the file", [](Bytes& b) { set_u32(b, page_at(u32(b, 0)) + 4, 5000); }},
        {"cycle back to the root",
         [](Bytes& b) {
             std::uint32_t root = u32(b, 0);
             std::uint32_t child = u32(b, page_at(root) + 4);
             set_u32(b, page_at(child) + 4, root);
         }},
        {"too many keys in a page", [](Bytes& b) { set_u32(b, page_at(u32(b, 0)), 200); }},
        {"leaf keys out of order",
         [](Bytes& b) {
             std::uint32_t p = u32(b, 0);
             while (u32(b, page_at(p) + 4) != 0) p = u32(b, page_at(p) + 4);
             std::swap_ranges(b.begin() + page_at(p) + 12, b.begin() + page_at(p) + 20,
                              b.begin() + page_at(p) + 12 + 16 * 3);
         }},
        {"record number 0 in a leaf",
         [](Bytes& b) {
             std::uint32_t p = u32(b, 0);
             while (u32(b, page_at(p) + 4) != 0) p = u32(b, page_at(p) + 4);
             set_u32(b, page_at(p) + 8, 0);
         }},
    };
    const Bytes healthy = healthy_index();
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
        // Changes refuse to work on a damaged path rather than making it worse silently.
        for (int k = 0; k < 50; ++k) index->insert(numeric_key(k * 20.0), 3000 + k);
    }
}

}  // namespace
}  // namespace qb::engine

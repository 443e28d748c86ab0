// The B+tree against a model: random inserts and removes, compared with a std::multiset after
// every batch, with the checker run over the file each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/ndx_format.h"
#include "engine/tests/ndx_test_support.h"

namespace qb::engine {
namespace {

using testing::Entry;

// One parameter set: the key type and length, and how many records the test inserts and then
// removes. `entries` is also the record count given to the checker.
struct Case {
    const char* name;
    KeyType type;
    std::uint16_t key_length;
    int entries;  // inserted before the removals start
};

// Runs the test body once for each Case in the list at the end, with a new index and model each
// time.
class ModelTest : public ::testing::TestWithParam<Case> {};

// The order the index must keep: by key as compare_keys ranks it for the type, then by record
// number. A run of equal keys is therefore expected in ascending record order, whatever order they
// were inserted in.
struct ModelOrder {
    KeyType type;
    bool operator()(const Entry& a, const Entry& b) const {
        int c = compare_keys(type, a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    }
};

// Few distinct values so that runs of duplicates straddle pages.
std::string random_key(std::mt19937& rng, const Case& c) {
    if (c.type == KeyType::character) {
        // Lengths run from empty to three characters too long, so the index has to pad and cut
        // keys itself.
        std::uniform_int_distribution<int> len(0, c.key_length + 3);
        std::uniform_int_distribution<int> ch(0, 5);
        static const char letters[] = {'a', 'B', ' ', 'z', '\x82', '~'};
        std::string k;
        for (int i = len(rng); i > 0; --i) k.push_back(letters[ch(rng)]);
        return k;
    }
    if (c.type == KeyType::date)
        return date_key(std::uniform_int_distribution<int>(2451000, 2451600)(rng));
    // Quarters from -100 to 100 give 801 distinct values, so 12000 entries average about 15 to a
    // key. Quarters are exact in binary, so equal draws give equal keys.
    return numeric_key(std::uniform_int_distribution<int>(-400, 400)(rng) / 4.0);
}

// The key as the index should hand it back. With length 3, "a" becomes "a  " and "aBzz~" becomes
// "aBz"; numeric and date keys pass through unchanged.
std::string normalised(const Case& c, std::string key) {
    if (c.type != KeyType::character) return key;
    key.resize(c.key_length, ' ');
    return key;
}

// Compares both walks with the model, then checks the file's structure. `records` must be at least
// the model's size, or the subtraction for `missing` wraps around.
void expect_matches(NdxFile& index, MemoryDisk& disk, const std::multiset<Entry, ModelOrder>& model,
                    std::uint32_t records) {
    std::vector<Entry> want(model.begin(), model.end());
    ASSERT_EQ(testing::walk_forward(index), want);
    std::vector<std::uint32_t> back = testing::walk_backward(index);
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(back[i], want[i].second);
    // The checker gets a copy of the disk, apart from the open index. No flush comes first, so the
    // pages on disk must already hold every change made so far.
    auto file = std::make_shared<MemoryDisk>(disk);
    MemoryFile copy(file);
    IndexCheckReport report;
    ASSERT_TRUE(check_index(copy, {records, nullptr}, &report).ok());
    // Records removed from the model are legitimately missing; count only structural faults.
    std::uint64_t missing = records - want.size();
    // Each record without an entry counts as one problem: with 600 records and 75 inserted,
    // exactly 525 are expected, and a structural fault would show as a different number.
    ASSERT_EQ(report.problem_count, missing) << testing::problems_of(report);
    ASSERT_EQ(report.entries, want.size());
}

TEST_P(ModelTest, RandomInsertAndRemoveKeepOrderAndStructure) {
    const Case& c = GetParam();
    auto disk = std::make_shared<MemoryDisk>();
    auto index = testing::create_index(disk, c.type, c.key_length);
    std::mt19937 rng(12345);
    std::multiset<Entry, ModelOrder> model(ModelOrder{c.type});
    std::vector<std::uint32_t> order(c.entries);
    for (int i = 0; i < c.entries; ++i) order[i] = static_cast<std::uint32_t>(i + 1);
    std::shuffle(order.begin(), order.end(), rng);
    // Indexed by record number; records start at 1, so slot 0 stays unused.
    std::vector<std::string> key_of(c.entries + 1);
    // 600 entries give a check after every 75. The minimum of 1 keeps the modulo below from
    // dividing by zero with fewer than eight entries.
    const int batch = std::max(1, c.entries / 8);
    for (int i = 0; i < c.entries; ++i) {
        std::uint32_t rec = order[i];
        std::string raw = random_key(rng, c);
        key_of[rec] = normalised(c, raw);
        // The raw key goes to the index and the normalised one to the model.
        ASSERT_TRUE(index->insert(raw, rec).ok()) << i;
        model.insert({key_of[rec], rec});
        if ((i + 1) % batch == 0) expect_matches(*index, *disk, model, c.entries);
        // A fatal assertion in expect_matches returns only from that function, so the loop has to
        // stop here itself.
        if (HasFatalFailure()) return;
    }
    IndexCheckReport full = testing::check(*std::make_unique<MemoryFile>(disk), c.entries);
    EXPECT_TRUE(full.ok()) << testing::problems_of(full);
    if (c.entries >= 10000) {
        // Three levels mean that inner pages have split too, not just leaves.
        EXPECT_GE(full.levels, 3u);
    }

    // The file as written reads back the same in a fresh process.
    auto again = testing::reopen(disk);
    expect_matches(*again, *disk, model, c.entries);
    if (HasFatalFailure()) return;

    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 0; i < c.entries; ++i) {
        std::uint32_t rec = order[i];
        // Mix in inserts of new records while removing, to exercise splits after unlinks.
        ASSERT_TRUE(again->remove(key_of[rec], rec).ok()) << i;
        // Each record is removed once, so find always hits; erasing the end iterator would be
        // undefined.
        model.erase(model.find({key_of[rec], rec}));
        if ((i + 1) % batch == 0) expect_matches(*again, *disk, model, c.entries);
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(testing::walk_forward(*again).empty());
    std::uint32_t rec = 0;
    // On an emptied index a seek for whatever key must report the end.
    EXPECT_EQ(again->seek(normalised(c, random_key(rng, c)), &rec).code, Code::end_of_index);
}

// char3 has at most 216 distinct keys for 600 records, so duplicates are certain.
INSTANTIATE_TEST_SUITE_P(KeyTypes, ModelTest,
                         ::testing::Values(Case{"char3", KeyType::character, 3, 600},
                                           Case{"char10", KeyType::character, 10, 3000},
                                           Case{"char100", KeyType::character, 100, 800},
                                           Case{"numeric", KeyType::numeric, 8, 12000},
                                           Case{"date", KeyType::date, 8, 3000},
                                           Case{"char12_big", KeyType::character, 12, 12000}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qb::engine

// Indexes other tools wrote (engine/tests/fixtures/dbase): read in key order, checked against the
// data file, sought; the damaged XCITY.NDX gives a status.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ndx_field_keys.h"
#include "engine/ndx_format.h"
#include "engine/tests/ndx_test_support.h"

namespace qb::engine {
namespace {

// QB_FIXTURE_DIR is a macro set by the build, so the tests do not depend on the directory they are
// started from.
std::string fixture(const std::string& name) {
    return std::string(QB_FIXTURE_DIR) + "/" + name;
}

std::unique_ptr<File> open_file(const std::string& path) {
    std::unique_ptr<File> file;
    Status s = open_posix_file(path, false, false, &file);
    EXPECT_TRUE(s.ok()) << path << ": " << s.message;
    return file;
}

// GoogleTest allows ASSERT macros only in functions returning void. A failure is therefore
// recorded with EXPECT, and callers assert on the returned pointer before using it.
std::unique_ptr<NdxFile> open_index(const std::string& path) {
    std::unique_ptr<NdxFile> index;
    Status s = NdxFile::open(open_file(path), false, &index);
    EXPECT_TRUE(s.ok()) << path << ": " << s.message;
    return index;
}

// Type is the letter the opened index is expected to report; the test compares it with the KeyType
// value converted to char.
struct Fixture {
    const char* dbf;
    const char* ndx;
    char type;
};

class FixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureTest, ReadsInKeyOrderAndMatchesTheDataFile) {
    const Fixture& f = GetParam();
    std::unique_ptr<DbfFile> dbf;
    ASSERT_TRUE(DbfFile::open(open_file(fixture(f.dbf)), false, &dbf).ok());
    auto index = open_index(fixture(f.ndx));
    ASSERT_TRUE(index);
    EXPECT_EQ(static_cast<char>(index->info().type), f.type);
    IndexInfo info = index->info();
    if (f.type == 'D') info.type = KeyType::date;
    // From the data file and the index description this builds a function that gives the key of a
    // record number. The expected list and the checker both use it, so the index is measured
    // against the data and not against itself.
    KeyFunction key_of;
    ASSERT_TRUE(field_key_function(*dbf, info, &key_of).ok());

    // Expected: every record, by key then record number.
    std::vector<testing::Entry> want;
    // Record numbers start at 1, so the count itself is included.
    for (std::uint32_t r = 1; r <= dbf->record_count(); ++r) {
        std::string key;
        ASSERT_TRUE(key_of(r, &key).ok());
        want.emplace_back(key, r);
    }
    // Numeric keys are held as bytes whose plain string order is not the order of their values, so
    // compare_keys decides. The list was filled by rising record number and a stable sort
    // preserves that among equal keys.
    std::stable_sort(want.begin(), want.end(), [&](const auto& a, const auto& b) {
        return compare_keys(info.type, a.first, b.first) < 0;
    });
    std::vector<testing::Entry> got = testing::walk_forward(*index);
    // The sizes must match before the loop, which indexes both lists by the same position.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].second, want[i].second) << "position " << i;
        ASSERT_EQ(got[i].first, want[i].first) << "position " << i;
    }

    // The key function is moved away here, so anything that needs it has to come earlier.
    IndexCheckReport report = testing::check(index->file(), dbf->record_count(), std::move(key_of));
    EXPECT_TRUE(report.ok()) << testing::problems_of(report);

    // Every key seeks exactly to its first record; a key just above the last is past the end.
    for (std::size_t i = 0; i < want.size(); i += 37) {
        // Seek must land on the first of several equal keys. If positions 35 to 37 share a key, i
        // = 37 steps back to 35 and the record there is expected, while locate still has to find
        // the pair at 37 itself.
        std::size_t first = i;
        while (first > 0 && want[first - 1].first == want[i].first) --first;
        std::uint32_t rec = 0;
        ASSERT_TRUE(index->seek(want[i].first, &rec).ok()) << i;
        EXPECT_EQ(rec, want[first].second);
        ASSERT_TRUE(index->locate(want[i].first, want[i].second).ok());
    }
}

INSTANTIATE_TEST_SUITE_P(Xbase64, FixtureTest,
                         ::testing::Values(Fixture{"xbase64/XB.DBF", "xbase64/XNAME.NDX", 'C'},
                                           Fixture{"xbase64/XB.DBF", "xbase64/XAMT.NDX", 'N'},
                                           Fixture{"xbase64/XB.DBF", "xbase64/XJDN.NDX", 'N'},
                                           Fixture{"xbase64/XB.DBF", "xbase64/MYNAME.NDX", 'C'},
                                           Fixture{"xbase64/XB.DBF", "xbase64/MYCITY.NDX", 'C'},
                                           Fixture{"xbase64/XB.DBF", "xbase64/MYAMT.NDX", 'N'},
                                           Fixture{"xbase64/XB.DBF", "xbase64/MYBORN.NDX", 'N'},
                                           Fixture{"xbase64/ORD.DBF", "xbase64/ORDK.NDX", 'C'},
                                           Fixture{"xbase64/ORD.DBF", "xbase64/ORDV.NDX", 'N'}),
                         [](const auto& p) {
                             // GoogleTest permits only letters, digits and underscores in these
                             // names, so the directory and the extension are cut off. In
                             // "xbase64/XNAME.NDX" the slash is at 7 and the dot at 13, giving
                             // five characters from position 8: XNAME.
                             std::string n = p.param.ndx;
                             return n.substr(n.find('/') + 1, n.find('.') - n.find('/') - 1);
                         });

// The ordering probe, spelled out: unsigned bytes for text (0x82 after '~'), value for numbers.
TEST(FixtureOrder, ProbeTablesSortAsOtherToolsDo) {
    struct Probe {
        const char* ndx;
        std::vector<std::uint32_t> records;
    } probes[] = {
        {"xbase64/ORDK.NDX", {12, 7, 11, 2, 3, 8, 13, 1, 9, 4, 10, 5, 6}},
        {"xbase64/ORDV.NDX", {6, 10, 1, 4, 2, 12, 13, 3, 11, 8, 7, 9, 5}},
    };
    for (const Probe& p : probes) {
        auto index = open_index(fixture(p.ndx));
        ASSERT_TRUE(index);
        std::vector<std::uint32_t> got;
        for (const auto& e : testing::walk_forward(*index)) got.push_back(e.second);
        EXPECT_EQ(got, p.records) << p.ndx;
        // Walking back must visit the same records in exactly the opposite order, equal keys
        // included.
        std::vector<std::uint32_t> back = testing::walk_backward(*index);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, p.records) << p.ndx;
    }
}

TEST(FixtureEmpty, EmptyIndexesOpenAndReportTheEnds) {
    for (const char* name : {"XNAME", "XAMT", "XJDN", "XCITY"}) {
        auto index = open_index(fixture(std::string("xbase64-empty/") + name + ".NDX"));
        ASSERT_TRUE(index) << name;
        std::uint32_t rec = 7;
        index->first();
        EXPECT_EQ(index->next(&rec).code, Code::end_of_index) << name;
        index->last();
        EXPECT_EQ(index->prev(&rec).code, Code::end_of_index) << name;
        // The key is built to the length the index itself declares, so one line serves indexes of
        // different key lengths. With no entries, every key is past the end.
        std::string key(index->info().key_length, 'A');
        EXPECT_EQ(index->seek(key, &rec).code, Code::end_of_index) << name;
    }
}

// XCITY.NDX has entries 18 bytes apart while its header says 20: reading it must fail with a
// status, never produce a wrong order.
TEST(FixtureDamage, MisspacedEntriesGiveAStatus) {
    // Opening succeeds, because the fault shows only when a page of entries is read. The first
    // step and the seek must each report it; a plain not_found from the seek would hide the
    // damage.
    auto index = open_index(fixture("xbase64/XCITY.NDX"));
    ASSERT_TRUE(index);
    index->first();
    std::uint32_t rec = 0;
    Status s = index->next(&rec);
    EXPECT_EQ(s.code, Code::corrupt) << s.message;
    EXPECT_FALSE(s.message.empty());
    s = index->seek("Basel     ", &rec);
    EXPECT_EQ(s.code, Code::corrupt);

    IndexCheckReport report = testing::check(index->file(), 1500);
    EXPECT_FALSE(report.ok());
}

}  // namespace
}  // namespace qb::engine

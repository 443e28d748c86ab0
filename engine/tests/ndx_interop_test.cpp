// Indexes we write, read back by another implementation: Perl's XBase::Index walks a large
// multi-level index of each key type and must see exactly our entries in our order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/tests/ndx_test_support.h"

namespace qb::engine {
namespace {

// Keys may hold any byte, so they are compared as two hex digits each: "K " becomes 4b20. Taking
// the bytes as unsigned char keeps the shift from going negative for values above 127.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Error output is merged into the lines, so a Perl failure appears in the message of the size
// comparison. If the pipe cannot be opened the list is empty, which fails that comparison as well.
std::vector<std::string> run_perl(const std::string& path, char type) {
    std::string command =
        "perl " + std::string(QB_NDX_INTEROP_DIR) + "/ndx_walk.pl '" + path + "' " + type + " 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

struct Case {
    const char* name;
    KeyType type;
    std::uint16_t key_length;
};

class NdxInterop : public ::testing::TestWithParam<Case> {};

TEST_P(NdxInterop, PerlXBaseWalksOurIndexInOurOrder) {
    const Case& c = GetParam();
    if (std::system("perl -MXBase::Index -e 1 2>/dev/null") != 0)
        GTEST_SKIP() << "Perl XBase is not installed";
    // The process number keeps test runs at the same time out of each other's directory.
    auto dir =
        std::filesystem::temp_directory_path() / ("qb_ndx_interop_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / (std::string(c.name) + ".NDX")).string();
    std::unique_ptr<File> file;
    ASSERT_TRUE(open_posix_file(path, true, true, &file).ok());
    std::unique_ptr<NdxFile> index;
    ASSERT_TRUE(
        NdxFile::create(std::move(file), {"KEY", c.type, c.key_length, false}, &index).ok());

    // A fixed seed gives the same keys on every run.
    std::mt19937 rng(7);
    const std::uint32_t records = 12000;
    for (std::uint32_t r = 1; r <= records; ++r) {
        std::string key;
        if (c.type == KeyType::character) {
            key = "K" + std::to_string(rng() % 4000);  // duplicates across pages
        } else if (c.type == KeyType::date) {
            key = date_key(2415021 + static_cast<std::int32_t>(rng() % 40000));
        } else {
            // Dividing by 8 gives fractions a double holds exactly, from -12500 to 12499.875.
            key = numeric_key((static_cast<double>(rng() % 200000) - 100000) / 8.0);
        }
        ASSERT_TRUE(index->insert(key, r).ok());
    }
    // Some removals, so unlinked pages and lowered separators are part of what Perl reads.
    std::vector<testing::Entry> ours = testing::walk_forward(*index);
    // The loop goes over a copy of the entries, since removing changes the index. It takes out
    // 4000 of the 12000.
    for (std::size_t i = 0; i < ours.size(); i += 3)
        ASSERT_TRUE(index->remove(ours[i].first, ours[i].second).ok());
    ASSERT_TRUE(index->commit().ok());
    ours = testing::walk_forward(*index);
    // The report is not expected to be free of problems, because the checker counts the 4000
    // records without an entry. Depth and entry count are what matter here.
    IndexCheckReport report = testing::check(index->file(), records);
    EXPECT_GE(report.levels, 3u);
    EXPECT_EQ(report.entries, ours.size());

    // Date keys are stored as numbers, so the script reads them as type N.
    std::vector<std::string> theirs = run_perl(path, c.type == KeyType::character ? 'C' : 'N');
    ASSERT_EQ(theirs.size(), ours.size()) << (theirs.empty() ? "" : theirs.front());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        std::string key = c.type == KeyType::character ? hex(ours[i].first) : [&] {
            char text[64];
            // Seventeen significant digits identify a double uniquely, so equal text means equal
            // keys.
            std::snprintf(text, sizeof text, "%.17g", key_number(ours[i].first));
            return std::string(text);
        }();
        ASSERT_EQ(theirs[i], std::to_string(ours[i].second) + "\t" + key) << "entry " << i;
    }
    std::filesystem::remove_all(dir);
}

// An entry has 8 bytes besides its key and is rounded up to a multiple of 4. A 10-byte key makes
// 18, padded to 20; a 12-byte key fills the 20 exactly.
INSTANTIATE_TEST_SUITE_P(KeyTypes, NdxInterop,
                         ::testing::Values(Case{"char10", KeyType::character, 10},
                                           Case{"char12", KeyType::character, 12},
                                           Case{"numeric", KeyType::numeric, 8},
                                           Case{"date", KeyType::date, 8}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qb::engine

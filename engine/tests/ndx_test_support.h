// Helpers shared by the index tests: an index on an in-memory disk, a full walk, and the checker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/index_checker.h"
#include "engine/memory_file.h"
#include "engine/ndx_file.h"

namespace qb::engine::testing {

using Entry = std::pair<std::string, std::uint32_t>;

// The index shares `disk` with the caller, who can therefore inspect or reopen what it wrote. A
// failure is recorded without stopping the test.
inline std::unique_ptr<NdxFile> create_index(std::shared_ptr<MemoryDisk> disk, KeyType type,
                                             std::uint16_t key_length,
                                             const std::string& expression = "KEY",
                                             bool unique = false) {
    std::unique_ptr<NdxFile> index;
    IndexInfo info{expression, type, key_length, unique};
    Status s = NdxFile::create(std::make_unique<MemoryFile>(disk), info, &index);
    EXPECT_TRUE(s.ok()) << s.message;
    return index;
}

// Opens a second, writable index object on the same disk. It starts from the bytes there, not from
// what another object holds in memory.
inline std::unique_ptr<NdxFile> reopen(std::shared_ptr<MemoryDisk> disk) {
    std::unique_ptr<NdxFile> index;
    Status s = NdxFile::open(std::make_unique<MemoryFile>(disk), true, &index);
    EXPECT_TRUE(s.ok()) << s.message;
    return index;
}

// Every entry, first to last, through next().
inline std::vector<Entry> walk_forward(NdxFile& index) {
    std::vector<Entry> out;
    // Places the cursor so that the first next() yields the first entry; on an empty index that
    // call already returns end_of_index.
    index.first();
    std::uint32_t rec = 0;
    for (;;) {
        Status s = index.next(&rec);
        if (s.code == Code::end_of_index) break;
        EXPECT_TRUE(s.ok()) << s.message;
        // Without this break, an error that repeats would keep the loop running forever.
        if (!s.ok()) break;
        std::string key;
        EXPECT_TRUE(index.current(&key, &rec).ok());
        out.emplace_back(key, rec);
    }
    return out;
}

// Record numbers from last to first. Whatever status other than ok ends the walk, so callers
// should compare the length with what they expect.
inline std::vector<std::uint32_t> walk_backward(NdxFile& index) {
    std::vector<std::uint32_t> out;
    index.last();
    std::uint32_t rec = 0;
    while (index.prev(&rec).ok()) out.push_back(rec);
    return out;
}

// Runs the checker over the index's file; keys_of gives each record's key when known.
inline IndexCheckReport check(File& file, std::uint32_t record_count,
                              KeyFunction key_of = nullptr) {
    IndexCheckReport report;
    Status s = check_index(file, {record_count, std::move(key_of)}, &report);
    // This only asserts that the checker could run; the faults it found are in the report, which
    // the caller must examine.
    EXPECT_TRUE(s.ok()) << s.message;
    return report;
}

// One problem per line, for appending to an assertion's message; empty when the report lists none.
inline std::string problems_of(const IndexCheckReport& report) {
    std::string out;
    for (const std::string& p : report.problems) out += p + "\n";
    return out;
}

}  // namespace qb::engine::testing

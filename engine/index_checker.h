// The index checker: walks every page of an .NDX reachable from its root and compares the
// entries with the data file.  It reads pages itself (ndx_format.h), not through NdxFile, so it
// can describe a damaged tree instead of stopping at the first fault.  Each page is visited at
// most once and the walk is depth-bounded, so any file gives an answer in time linear in its size.
//
// Reported problems: pages that fail to decode, pointers outside the file or to a page already
// met (cycles, shared pages), leaves at different depths, interior pages with a single child
// (readers skip them), keys out of order inside or across pages, separator keys that are not the
// highest key below them, records 0 or beyond the record count, records indexed twice, records
// missing from the index, and entries whose key is not the record's key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "engine/ndx_file.h"

namespace qb::engine {

// Computes a record's key in the index's key form (ndx_file.h).
using KeyFunction = std::function<Status(std::uint32_t record, std::string* key)>;

struct IndexCheckInput {
    std::uint32_t record_count = 0;  // records in the data file; entries must lie in 1..count
    KeyFunction key_of;              // optional: when empty, keys are not compared with records
};

struct IndexCheckReport {
    IndexInfo info;
    std::uint64_t entries = 0;
    std::uint32_t levels = 0;
    std::uint32_t leaves = 0;
    std::uint32_t interior_pages = 0;
    std::uint32_t unreachable_pages = 0;  // abandoned pages: normal after removals, not a fault
    std::uint64_t problem_count = 0;      // all problems found
    std::vector<std::string> problems;    // the first kMaxProblems of them
    bool ok() const { return problem_count == 0; }

    static constexpr std::size_t kMaxProblems = 200;
    void add(std::string problem);
};

// Fails (with the header's status) only when the header itself is unusable or a read fails;
// everything wrong below the header lands in the report.
Status check_index(File& ndx, const IndexCheckInput& input, IndexCheckReport* report);

}  // namespace qb::engine

// The benchmark database of the report program: BENCH.DBF with 65 535 records (or fewer), an index
// on its group field, its settings file and a report definition that totals the records by group.
//
//   BENCH.DBF    GRP C 8 ("GROUP-01" .. "GROUP-20", mixed), ITEM C 12, AMOUNT N 9.2 (-5000 to
//                5000 with cents)
//   BENCHGRP.NDX key GRP, the primary index
//   BENCH.DRF    the index list, primary index 1
//   BENCH.RPA    per group: the group, count, total and average of AMOUNT; the same over all
//                records at the end; no detail lines, no page breaks
//
// Every line of the printed report reads "GROUP-nn count total average" (figures with two
// decimals, the count without), then "ALL count total average".
#pragma once

#include <string>
#include <vector>

#include "engine/dbf_file.h"

namespace qb::report::testing {

// A data file at path with these fields and record images (the stored field texts, joined).
std::string write_data_file(const std::string& path, const std::vector<engine::DbfField>& fields,
                            const std::vector<std::string>& images);

inline constexpr int kBenchRecords = 65535;

// Writes the files into folder (which must exist).  Returns "" or a one-line reason.
std::string write_bench_database(const std::string& folder, int records = kBenchRecords);

// The group and the amount text of each record, in record order.
struct BenchRow {
    std::string group, amount;
};
std::vector<BenchRow> bench_rows(int records = kBenchRecords);

// The report definition's text.
std::string bench_report_text();

}  // namespace qb::report::testing

// What a QXVIEW session test checks afterwards: the records as an independent reader
// (python3-dbfread) sees them, and every index of the database walked by the index checker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qb::view::testing {

// One line per record in file order: the deletion mark ("*" or " "), then the values joined
// by "|" (dates YYYYMMDD, numbers with two decimals, logicals T/F, memo texts).
std::vector<std::string> dbfread_rows(const std::filesystem::path& dbf);

struct IndexCheck {
    bool sound = false;  // no problem found: order, every record once, keys match records
    unsigned long entries = 0;
    std::string report;  // the problems, for the failure message
};
// The index against its data file.
IndexCheck check_index_file(const std::filesystem::path& ndx, const std::filesystem::path& dbf);

// A data file of character and numeric fields ("NAME", 'C', 10, 0), with the records given
// (each record's values in field order).  Returns "" or what failed.
struct TestColumn {
    std::string name;
    char type;
    int width, decimals;
};
std::string write_table(const std::filesystem::path& dbf, const std::vector<TestColumn>& columns,
                        const std::vector<std::vector<std::string>>& records);

// Rewrites the database's settings file through `change` (index names and flags, letters...).
struct DrfChange {
    int index = 0;  // 1..5: the index whose flags (and name, when given) change
    std::uint16_t flags = 0;
    std::string name;
    char form_letter = 0;  // nonzero: the input form letter
};
void change_settings(const std::filesystem::path& drf, const DrfChange& change);

// A character index NAME.NDX over field names joined by "+", with the key length given (the
// keys of longer values are cut), holding every record of the data file.
std::string write_index(const std::filesystem::path& ndx, const std::filesystem::path& dbf,
                        const std::string& expression, std::uint16_t key_length);

// An index without entries, of a numeric key when `numeric`, else of a character key of length 10.
std::string write_empty_index(const std::filesystem::path& ndx, const std::string& expression,
                              bool numeric);

// NAME.SLT: the count, then the record numbers.
void write_search_list(const std::filesystem::path& slt, const std::vector<std::uint16_t>& records);

// The file's bytes.
std::string file_bytes(const std::filesystem::path& path);

}  // namespace qb::view::testing

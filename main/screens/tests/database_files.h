// Writes the files of a test database straight into a host folder: a dBASE III data file with a
// chosen version byte, date and record count, an index with a key expression, a settings file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qb::qxmain::testing {

struct TestField {
    std::string name;
    char type = 'C';
    std::uint8_t width = 10;
    std::uint8_t decimals = 0;
};

struct TestDatabase {
    std::string name;
    std::vector<TestField> fields = {{"NAME", 'C', 10, 0}};
    std::uint32_t records = 0;
    std::uint8_t version = 3;
    std::uint8_t year = 87, month = 6, day = 9;  // last update, year since 1900
};

// NAME.DBF with `records` records whose fields hold "R" + the record number.
void write_data_file(const std::filesystem::path& folder, const TestDatabase& database);

// An index file NAME.NDX over a character key of `key_length`, holding keys[i] for record i + 1
// (none: an empty index).  An index that lacks the data file's last record is reported out of
// date when the database opens.
void write_index_file(const std::filesystem::path& folder, const std::string& name,
                      const std::string& expression, std::uint16_t key_length,
                      const std::vector<std::string>& keys = {});

// The keys of records 1..records of write_data_file for a key expression that joins character
// fields of these widths (NAME, UPPER(LAST)+UPPER(FIRST) ...): "R" + the number in each.
std::vector<std::string> record_keys(std::uint32_t records, const std::vector<std::size_t>& widths);

// NAME.DRF listing the indexes (primary index number as given), display mode 1.
void write_settings_file(const std::filesystem::path& folder, const std::string& name,
                         const std::vector<std::string>& index_names, int primary_index,
                         const std::vector<std::uint16_t>& index_flags = {});

void write_text_file(const std::filesystem::path& path, const std::string& text);

}  // namespace qb::qxmain::testing

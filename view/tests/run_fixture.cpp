/*
 * Writes the demo database into the session's data folder and keeps its rows as the baseline for
 * later comparisons. A table row travels as one string, the deletion mark followed by the fields
 * joined with bars, and the row helpers take it apart and rebuild it. Screens are read from the
 * files that the snap keys leave under the session root, so they can be read once the session has
 * run. Field, record and screen row numbers count from 1.
 */
#include "view/tests/run_fixture.h"
#include "records/byte_order.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "demo/demo_database.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {

namespace {

// Empty fields keep their place, so "a||b|" gives four parts, the second and the last empty.
std::vector<std::string> split(const std::string& row) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = row.find('|', start);
        parts.push_back(row.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A closing newline opens no further line: two lines that both end in one give two entries,
    // not three.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

void RunSession::SetUp() {
    const std::string csv = file_bytes(QB_DEMO_CSV_PATH);
    ASSERT_EQ(demo::write_demo_database(csv, s.data_dir().string()), "");
    s.option("--db").option("CUSTOMER");
    before = rows();
    // The tests pick rows and places in the name order by number, so a shorter table has to stop
    // them here.
    ASSERT_EQ(before.size(), 300u);
}

std::vector<std::string> RunSession::rows() const {
    return dbfread_rows(s.data_dir() / "CUSTOMER.DBF");
}

std::string RunSession::field_of(const std::string& row, int i) {
    return split(row.substr(1))[static_cast<std::size_t>(i - 1)];
}

std::string RunSession::with_field(const std::string& row, int i, const std::string& value) {
    std::vector<std::string> parts = split(row.substr(1));
    parts[static_cast<std::size_t>(i - 1)] = value;
    std::string joined(1, row[0]);
    for (std::size_t p = 0; p < parts.size(); ++p) joined += (p ? "|" : "") + parts[p];
    return joined;
}

void RunSession::expect_rows(const std::vector<std::string>& expected) const {
    const std::vector<std::string> actual = rows();
    EXPECT_EQ(actual.size(), expected.size());
    // A wrong row count does not end the test above, so the loop keeps to the rows both lists
    // have.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "record " << i + 1;
    }
}

void RunSession::expect_indexes_sound() const {
    const std::size_t records = rows().size();
    for (const char* name : kIndexFiles) {
        IndexCheck check = check_index_file(s.data_dir() / name, s.data_dir() / "CUSTOMER.DBF");
        EXPECT_TRUE(check.sound) << name << "\n" << check.report;
        // rows() also returns records marked deleted, so those need their index entries too.
        EXPECT_EQ(check.entries, records) << name;
    }
}

std::vector<int> RunSession::name_order() const {
    const std::vector<std::string> all = rows();
    std::vector<int> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i + 1);
    auto key = [&](int r) {
        std::string last = field_of(all[static_cast<std::size_t>(r - 1)], 2);
        std::string first = field_of(all[static_cast<std::size_t>(r - 1)], 3);
        // Padding to the field widths makes the comparison that of a fixed-width key. Joined
        // without it, "Mac" + "Zoe" would sort after "MacAdam" + "Al"; padded, the blank after
        // "Mac" puts it first.
        last.resize(15, ' ');
        first.resize(12, ' ');
        return last + first;
    };
    // Equal keys keep their ascending record numbers because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

std::string RunSession::memo_of(int record) const {
    const std::string command = "/usr/bin/python3 " + std::string(QB_VIEW_TESTS) +
                                "/memo_dump.py '" + (s.data_dir() / "CUSTOMER.DBF").string() +
                                "' " + std::to_string(record) + " NOTES";
    std::string hex;
    FILE* pipe = popen(command.c_str(), "r");
    // A failure comes back as the text itself, so the caller's comparison fails and shows it.
    if (pipe == nullptr) return "popen failed";
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c != '\n') hex.push_back(static_cast<char>(c));
    }
    if (pclose(pipe) != 0) return "memo_dump.py failed";
    std::string text;
    // Two hex digits make one byte: "4e6f" becomes "No".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return text;
}

void RunSession::put_memo(int record, const std::string& text) const {
    const auto dbt_path = s.data_dir() / "CUSTOMER.DBT";
    std::string dbt = file_bytes(dbt_path);
    // Memos start on 512-byte blocks. A file of 1100 bytes grows to 1536, and the new memo starts
    // at block 3.
    dbt.resize((dbt.size() + 511) / 512 * 512, '\0');
    const std::size_t block = dbt.size() / 512;
    dbt += text + "\x1a\x1a";
    dbt.resize((dbt.size() + 511) / 512 * 512, '\0');
    const std::uint32_t next = static_cast<std::uint32_t>(dbt.size() / 512);
    // The first four bytes of the memo file hold the next free block, which has to move past the
    // new memo or a later one would overwrite it.
    put_u32(bytes_of(dbt), 0, next);
    std::ofstream(dbt_path, std::ios::binary) << dbt;
    const auto dbf_path = s.data_dir() / "CUSTOMER.DBF";
    std::string dbf = file_bytes(dbf_path);
    const std::size_t header = u16_at(bytes_of(dbf), 8), length = u16_at(bytes_of(dbf), 10);
    constexpr std::size_t kNotesOffset = 1 + 145;  // the deletion mark, then fields 1..12
    char reference[24];
    // A memo reference is the block number right-aligned in ten characters: block 3 is nine blanks
    // and a 3.
    std::snprintf(reference, sizeof reference, "%10zu", block);
    dbf.replace(header + static_cast<std::size_t>(record - 1) * length + kNotesOffset, 10,
                reference);
    std::ofstream(dbf_path, std::ios::binary) << dbf;
}

std::string RunSession::snap(const std::string& name) const {
    return s.snap(name);
}

// The result holds bytes, not screen columns, so a character outside ASCII takes several
// positions. A row beyond the screen gives an empty string.
std::string RunSession::row_of(const std::string& name, int row) const {
    const std::vector<std::string> lines = lines_of(file_bytes(s.root() / name));
    return row >= 1 && row <= static_cast<int>(lines.size())
               ? lines[static_cast<std::size_t>(row - 1)]
               : "";
}

bool RunSession::shows(const std::string& name, const std::string& text) const {
    return file_bytes(s.root() / name).find(text) != std::string::npos;
}

int RunSession::record_on(const std::string& name) const {
    const std::string line = row_of(name, 23);
    const std::size_t at = line.find("Record :");
    // Skips the eight characters of the label; atoi then passes over the blanks before the number.
    // -1 means that row 23 has no label.
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
}

int RunSession::sounds(const qb::testing::SessionResult& r, const std::string& sound) const {
    return static_cast<int>(std::count(r.sounds.begin(), r.sounds.end(), sound));
}

}  // namespace qb::view::testing

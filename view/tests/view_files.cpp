/*
 * Prepares the files a QXVIEW session works on and examines them after it. Tables and indexes are
 * written through the engine's own DbfFile and NdxFile, but rows are read back by a separate
 * Python process, so a mistake the engine makes both in writing and in reading still shows. The
 * functions that return a string use the empty string for success, and callers have to look at it.
 * No state is kept between calls: each opens its files by path and lets go of them on return.
 */
#include "view/tests/view_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/dbf_file.h"
#include "engine/file_io.h"
#include "engine/index_checker.h"
#include "engine/ndx_field_keys.h"
#include "engine/ndx_pages.h"
#include "framework/settings_files.h"

namespace qb::view::testing {

std::vector<std::string> dbfread_rows(const std::filesystem::path& dbf) {
    const std::string command =
        "/usr/bin/python3 " + std::string(QB_VIEW_TESTS) + "/dump_dbf.py '" + dbf.string() + "'";
    std::vector<std::string> rows;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a process the list stays empty, and a comparison with expected rows then fails.
    if (pipe == nullptr) return rows;
    std::string line;
    // c stays an int so that a 0xFF byte is not taken for EOF. A row is added when its newline is
    // read, so the script has to end its last row with one too.
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            rows.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // The extra row makes a comparison fail even when the script printed every row before it
    // failed.
    if (pclose(pipe) != 0) rows.push_back("dump_dbf.py failed");
    return rows;
}

IndexCheck check_index_file(const std::filesystem::path& ndx, const std::filesystem::path& dbf) {
    using namespace qb::engine;
    IndexCheck check;
    std::unique_ptr<File> index, data;
    std::unique_ptr<DbfFile> table;
    NdxHeader header;
    IndexCheckInput input;
    // The order matters: the table takes over the data file, and the key function needs both the
    // open table and the header's key description. The first failure ends the chain, and
    // check.sound is still false then.
    if (!open_posix_file(ndx.string(), false, false, &index).ok() ||
        !open_posix_file(dbf.string(), false, false, &data).ok() ||
        !DbfFile::open(std::move(data), false, &table).ok() ||
        !NdxPages::read_header(*index, &header).ok() ||
        !field_key_function(*table, header.info, &input.key_of).ok()) {
        check.report = "cannot open " + ndx.string();
        return check;
    }
    input.record_count = table->record_count();
    IndexCheckReport report;
    if (!check_index(*index, input, &report).ok()) {
        check.report = "cannot walk " + ndx.string();
        return check;
    }
    // A walk that finishes but finds problems still gives the entry count along with the problem
    // list.
    check.sound = report.ok();
    check.entries = static_cast<unsigned long>(report.entries);
    for (const std::string& problem : report.problems) check.report += problem + "\n";
    return check;
}

std::string write_table(const std::filesystem::path& dbf, const std::vector<TestColumn>& columns,
                        const std::vector<std::vector<std::string>>& records) {
    using namespace qb::engine;
    std::vector<DbfField> fields;
    for (const TestColumn& c : columns) {
        // Widths and decimals have to fit in 8 bits; 256 would become 0.
        fields.push_back({c.name, c.type, static_cast<std::uint8_t>(c.width),
                          static_cast<std::uint8_t>(c.decimals)});
    }
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> table;
    if (!open_posix_file(dbf.string(), true, true, &file).ok())
        return "cannot create " + dbf.string();
    if (Status s = DbfFile::create(std::move(file), fields, &table); !s.ok()) return s.message;
    for (const auto& values : records) {
        std::string image;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string v = i < values.size() ? values[i] : "";
            const std::size_t width = static_cast<std::size_t>(columns[i].width);
            // Numbers are right-aligned: "42" in width 6 gets four spaces in front. The comparison
            // keeps the unsigned subtraction from wrapping when the value is already wider than
            // the field.
            if (columns[i].type == 'N') v.insert(0, width > v.size() ? width - v.size() : 0, ' ');
            // Pads or cuts on the right, so every record image is exactly the sum of the column
            // widths, whatever the values given.
            v.resize(width, ' ');
            image += v;
        }
        std::uint32_t appended = 0;
        if (Status s = table->append_record(
                {reinterpret_cast<const std::uint8_t*>(image.data()), image.size()}, &appended);
            !s.ok())
            return s.message;
    }
    if (Status s = table->sync(); !s.ok()) return s.message;
    return "";
}

void change_settings(const std::filesystem::path& drf, const DrfChange& change) {
    const std::string bytes = file_bytes(drf);
    framework::SettingsRecord record{};
    // A shorter file leaves the rest of the record zero, and a longer one is cut to the record's
    // size.
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
    framework::DrfRecord settings = framework::decode_drf(record);
    // The default index 0 changes no index. For a valid index the flags are replaced even when
    // they are 0, while an empty name keeps the old one.
    if (change.index >= 1 && change.index <= kMaxIndexes) {
        const std::size_t i = static_cast<std::size_t>(change.index - 1);
        settings.index_flags[i] = change.flags;
        if (!change.name.empty()) settings.index_names[i] = change.name;
    }
    if (change.form_letter != 0) settings.input_form_letter = change.form_letter;
    framework::encode_drf(settings, &record);
    std::ofstream out(drf, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(record.data()),
              static_cast<std::streamsize>(record.size()));
}

std::string write_index(const std::filesystem::path& ndx, const std::filesystem::path& dbf,
                        const std::string& expression, std::uint16_t key_length) {
    using namespace qb::engine;
    std::unique_ptr<File> data, index;
    std::unique_ptr<DbfFile> table;
    std::unique_ptr<NdxFile> tree;
    IndexInfo info;
    info.expression = expression;
    info.key_length = key_length;
    KeyFunction key_of;
    // The key function is made before the index file is opened for writing, so an expression it
    // refuses leaves ndx untouched.
    if (!open_posix_file(dbf.string(), false, false, &data).ok() ||
        !DbfFile::open(std::move(data), false, &table).ok() ||
        !field_key_function(*table, info, &key_of).ok() ||
        !open_posix_file(ndx.string(), true, true, &index).ok() ||
        !NdxFile::create(std::move(index), info, &tree).ok()) {
        return "cannot write " + ndx.string();
    }
    // Record numbers start at 1, so the last one equals the count. Deletion marks are not looked
    // at here.
    for (std::uint32_t rec = 1; rec <= table->record_count(); ++rec) {
        std::string key;
        if (!key_of(rec, &key).ok() || !tree->insert(key, rec).ok()) return "cannot index";
    }
    return tree->commit().ok() ? "" : "cannot commit " + ndx.string();
}

std::string write_empty_index(const std::filesystem::path& ndx, const std::string& expression,
                              bool numeric) {
    using namespace qb::engine;
    IndexInfo info;
    // No table is opened here, so the expression is not compared with any fields.
    info.expression = expression;
    info.type = numeric ? KeyType::numeric : KeyType::character;
    info.key_length = numeric ? 8 : 10;
    std::unique_ptr<File> index;
    std::unique_ptr<NdxFile> tree;
    if (!open_posix_file(ndx.string(), true, true, &index).ok() ||
        !NdxFile::create(std::move(index), info, &tree).ok() || !tree->commit().ok()) {
        return "cannot write " + ndx.string();
    }
    return "";
}

void write_search_list(const std::filesystem::path& slt,
                       const std::vector<std::uint16_t>& records) {
    std::string bytes;
    // Low byte first: record 300 (0x012C) becomes 2C 01.
    auto put = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    // The count has 16 bits as well, so a list may hold at most 65535 records.
    put(static_cast<std::uint16_t>(records.size()));
    for (std::uint16_t r : records) put(r);
    std::ofstream out(slt, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string file_bytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qb::view::testing

#include "view/tests/view_files.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/dbf_file.h"
#include "engine/file_io.h"
#include "engine/index_checker.h"
#include "engine/ndx_field_keys.h"
#include "engine/ndx_pages.h"

namespace qb::view::testing {

std::vector<std::string> dbfread_rows(const std::filesystem::path& dbf) {
    const std::string command =
        "/usr/bin/python3 " + std::string(QB_VIEW_TESTS) + "/dump_dbf.py '" + dbf.string() + "'";
    std::vector<std::string> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return rows;
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            rows.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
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
            if (columns[i].type == 'N') v.insert(0, width > v.size() ? width - v.size() : 0, ' ');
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

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qb::view::testing

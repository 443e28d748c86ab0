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

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qb::view::testing

/*
 * Builds the benchmark files on disk and can compute the same rows again in memory. Each record
 * depends on its number alone, so bench_rows gives the groups and amounts that the data file holds
 * without reading it. write_bench_database writes data, index, settings and definition in that
 * order and stops at the first failure; the groups collected while writing the data become the
 * index keys. Errors travel as text, and an empty string means success.
 */
#include "report/tests/bench_database.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/ndx_file.h"
#include "framework/settings_files.h"

namespace qb::report::testing {

namespace {

// Up to 99 groups keep the two-digit number, and with it the 8 characters that both the GRP field
// and the index key rely on.
constexpr int kGroups = 20;

std::string failed(const std::string& what, const engine::Status& status) {
    return what + ": " + status.message;
}

// On failure the reason goes into error, which is otherwise left alone; callers test the returned
// pointer.
std::unique_ptr<engine::File> create_file(const std::string& path, std::string* error) {
    std::unique_ptr<engine::File> file;
    const engine::Status status = engine::open_posix_file(path, true, true, &file);
    if (!status.ok()) *error = failed(path, status);
    return file;
}

// The stored image of record n (1-based): deterministic, groups mixed through the file.
std::string record_image(std::uint32_t n, std::string* group) {
    // The unsigned product wraps at 32 bits by definition, so the result is the same on each
    // platform. Record 1 gives 2654435761; shifted right by 16 that is 40503, whose remainder by
    // 20 is 3, so the group is GROUP-04.
    std::uint32_t mixed = n * 2654435761u;
    char grp[16], item[16], amount[16];
    std::snprintf(grp, sizeof grp, "GROUP-%02u", (mixed >> 16) % kGroups + 1);
    std::snprintf(item, sizeof item, "ITEM%08u", n);
    // The remainder is made signed before the subtraction, or small values would wrap. Record 1:
    // 10368889 leaves 368879, less 500000 is -131121 cents, printed as -1311.21 with one leading
    // blank to fill 9 characters.
    const long cents = static_cast<long>((mixed >> 8) % 1000001) - 500000;
    std::snprintf(amount, sizeof amount, "%9.2f", static_cast<double>(cents) / 100.0);
    *group = grp;
    // The widths 8, 12 and 9 add up to 29 with no separators. They must match the field list in
    // write_data and the offset used in bench_rows.
    return std::string(grp) + item + amount;
}

// Also hands back the group of each record in record order, so that groups[0] belongs to record 1.
std::string write_data(const std::string& folder, int records, std::vector<std::string>* groups) {
    std::vector<std::string> images;
    for (int n = 1; n <= records; ++n) {
        std::string group;
        images.push_back(record_image(static_cast<std::uint32_t>(n), &group));
        groups->push_back(group);
    }
    return write_data_file(
        folder + "/BENCH.DBF",
        {{"GRP", 'C', 8, 0, 0}, {"ITEM", 'C', 12, 0, 0}, {"AMOUNT", 'N', 9, 2, 0}}, images);
}

std::string write_index(const std::string& folder, const std::vector<std::string>& groups) {
    std::string error;
    auto file = create_file(folder + "/BENCHGRP.NDX", &error);
    if (!file) return error;
    engine::IndexInfo info;
    info.expression = "GRP";
    info.type = engine::KeyType::character;
    info.key_length = 8;
    std::unique_ptr<engine::NdxFile> ndx;
    engine::Status status = engine::NdxFile::create(std::move(file), info, &ndx);
    // Record numbers start at 1 and the vector at 0, hence rec - 1. The first failed insert ends
    // the loop, skips the commit and leaves its status for the message.
    for (std::uint32_t rec = 1; status.ok() && rec <= groups.size(); ++rec) {
        status = ndx->insert(groups[rec - 1], rec);
    }
    if (status.ok()) status = ndx->commit();
    return status.ok() ? std::string() : failed("BENCHGRP.NDX", status);
}

std::string write_settings(const std::string& folder) {
    ColourTable colours{};
    colours.screen.normal = {7, 1};
    // A fixed date instead of the clock keeps the settings the same from run to run.
    framework::DrfRecord drf = framework::default_drf(colours, {2026, 1, 15, 0, 0, 0, 0});
    // The name goes without its extension and must match the file made by write_index. It sits in
    // slot 0, while primary_index counts from 1.
    drf.index_names[0] = "BENCHGRP";
    drf.primary_index = 1;
    framework::SettingsRecord bytes;
    // Blanks first, so that any byte the encoding does not set is a blank and not a leftover.
    bytes.fill(' ');
    framework::encode_drf(drf, &bytes);
    std::ofstream out(folder + "/BENCH.DRF", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? std::string() : "BENCH.DRF: cannot write";
}

}  // namespace

std::vector<BenchRow> bench_rows(int records) {
    std::vector<BenchRow> rows;
    for (int n = 1; n <= records; ++n) {
        std::string group;
        const std::string image = record_image(static_cast<std::uint32_t>(n), &group);
        // Skips the 8 characters of GRP and the 12 of ITEM; the amount keeps its leading blanks,
        // as stored.
        rows.push_back({group, image.substr(20)});
    }
    return rows;
}

std::string write_data_file(const std::string& path, const std::vector<engine::DbfField>& fields,
                            const std::vector<std::string>& images) {
    std::string error;
    auto file = create_file(path, &error);
    if (!file) return error;
    std::unique_ptr<engine::DbfFile> dbf;
    engine::Status status = engine::DbfFile::create(std::move(file), fields, &dbf);
    // Stops at the first record that fails; the file is synced only when all of them were
    // appended.
    for (std::size_t n = 0; status.ok() && n < images.size(); ++n) {
        std::uint32_t rec = 0;
        status = dbf->append_record(
            {reinterpret_cast<const std::uint8_t*>(images[n].data()), images[n].size()}, &rec);
    }
    if (status.ok()) status = dbf->sync();
    return status.ok() ? std::string() : failed(path, status);
}

// The counts inside the text must agree with what follows them: 4 stands before the four template
// lines and 7 before the seven placements. Adding a line or a placement means changing its count
// too.
std::string bench_report_text() {
    // Sections 10 (group footer) and 12 (summary), one line each; placements: the group, then
    // count, total and average at columns 10, 17 and 32.
    const char* text =
        "Totals by group\n"
        "0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n"
        "1,1,2\n"
        "0,0,0\n"
        "3,1,2\n"
        "4\n"
        "*** group footer ***\n"
        "\n"
        "*** summary ***\n"
        "ALL\n"
        "0\n"
        "7\n"
        "1,2,1,8,8,0,0,10\n\nV1\nGRP\n"
        "1,2,10,6,6,2,0,10\n\nC1\nGRP\n"
        "3,2,17,14,14,2,2,10\n\nT1\nAMOUNT\n"
        "3,2,32,14,14,2,2,10\n\nA1\nAMOUNT\n"
        "1,4,10,6,6,2,0,12\n\nCG\nGRP\n"
        "3,4,17,14,14,2,2,12\n\nTG\nAMOUNT\n"
        "3,4,32,14,14,2,2,12\n\nAG\nAMOUNT\n"
        "1\n"
        "1,0,0,0\n"
        "80,1,0,0\n";
    std::string crlf;
    for (const char* c = text; *c != 0; ++c) {
        // The text above is written with bare line feeds; each becomes CR LF here.
        if (*c == '\n') crlf += '\r';
        crlf += *c;
    }
    return crlf;
}

std::string write_bench_database(const std::string& folder, int records) {
    std::vector<std::string> groups;
    std::string error = write_data(folder, records, &groups);
    if (error.empty()) error = write_index(folder, groups);
    if (error.empty()) error = write_settings(folder);
    if (error.empty()) {
        // Binary mode keeps the CR LF pairs as bench_report_text built them.
        std::ofstream out(folder + "/BENCH.RPA", std::ios::binary | std::ios::trunc);
        out << bench_report_text();
        if (!out) error = "BENCH.RPA: cannot write";
    }
    return error;
}

}  // namespace qb::report::testing

// 65 535 records side by side with sqlite3 on the same rows, in one run: building an index on a
// 20-character field (against CREATE INDEX) and packing a file with every other record deleted
// (against DELETE of the same rows, and DELETE followed by VACUUM, which compacts the file as a
// pack does).  Both sides write real files in one temporary folder and sync them; sqlite3 runs
// with a page cache holding the whole table and exclusive locking.  After each step both sides'
// results are compared (the index walked against ORDER BY, the packed records against the rows
// left): the benchmark exits 1 when they differ.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/file_io.h"
#include "engine/ndx_file.h"
#include "utility/database_files.h"
#include "utility/field_list.h"
#include "utility/index_keys.h"
#include "utility/restructure.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kRecords = 65535;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sql(sqlite3* db, const std::string& text) {
    char* error = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::exit(1);
    }
}

// The texts of one column, in the order the query gives them.
std::vector<std::string> sql_column(sqlite3* db, const std::string& query) {
    std::vector<std::string> out;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &select, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    while (sqlite3_step(select) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(select, 0);
        out.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(select);
    return out;
}

void same_or_exit(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                  const char* what) {
    if (ours == theirs) return;
    std::size_t at = 0;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
    std::fprintf(stderr,
                 "%s: the results differ (ours %zu rows, sqlite3 %zu, first difference at %zu)\n",
                 what, ours.size(), theirs.size(), at);
    std::exit(1);
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void check(const qb::engine::Status& s, const char* what) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s: %s\n", what, s.message.c_str());
        std::exit(1);
    }
}

std::string name_of(std::uint32_t i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Name %08u %05u", (i * 2654435761u) % 100000000u, i);
    return buffer;
}

}  // namespace

int main() {
    using namespace qb;
    char pattern[] = "/tmp/qb_utility_benchXXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;
    const utility::DatabaseLocation db{folder, "BENCH"};
    const utility::FieldListResult fields =
        utility::parse_field_list("NAME,C,20;AMOUNT,N,10,2;NOTES,M");
    check(utility::create_database(db, fields.fields, utility::default_colours(),
                                   {2026, 1, 15, 10, 0, 0, 0}),
          "create");
    sqlite3* lite = nullptr;
    sqlite3_open((folder + "/bench.db").c_str(), &lite);
    // sqlite3 at its best: a page cache holding the whole table and exclusive locking.
    sql(lite, "PRAGMA cache_size=-262144");
    sql(lite, "PRAGMA locking_mode=EXCLUSIVE");
    sql(lite, "CREATE TABLE t(name TEXT, amount REAL, notes TEXT)");
    {
        utility::OpenDatabase open;
        check(utility::open_database(db, true, &open), "open");
        sqlite3_stmt* insert = nullptr;
        sql(lite, "BEGIN");
        sqlite3_prepare_v2(lite, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
        std::string image;
        for (std::uint32_t i = 1; i <= kRecords; ++i) {
            std::string name = name_of(i);
            char amount[16];
            std::snprintf(amount, sizeof amount, "%10.2f", i * 0.25);
            std::string memo = i % 10 == 0 ? "memo text of record " + std::to_string(i) : "";
            std::string reference(10, ' ');
            if (!memo.empty()) check(open.dbt->write(bytes_of(memo), &reference), "memo");
            image = name + std::string(20 - name.size(), ' ') + amount + reference;
            std::uint32_t rec = 0;
            check(open.dbf->append_record(bytes_of(image), &rec), "append");
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 2, i * 0.25);
            sqlite3_bind_text(insert, 3, memo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sql(lite, "COMMIT");
        check(open.dbf->sync(), "sync");
        check(open.dbt->sync(), "sync");
    }

    std::printf("%u records\n", kRecords);
    // Each side three times, in turn; the best of each counts (the machine is shared).
    double ours_index = 1e9, lite_index = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        if (round == 0) {
            std::string summary;
            check(utility::create_listed_index(db, "BYNAME", "NAME", false, &summary), "index");
        } else {
            check(utility::rebuild_index(db, "BYNAME", "", -1), "rebuild");
        }
        ours_index = std::min(ours_index, ms_since(start));
        if (round > 0) sql(lite, "DROP INDEX byname");
        start = Clock::now();
        sql(lite, "CREATE INDEX byname ON t(name)");
        lite_index = std::min(lite_index, ms_since(start));
    }
    std::printf("index on a 20-character field   ours %8.1f ms   sqlite3 CREATE INDEX %8.1f ms\n",
                ours_index, lite_index);
    {  // Both indexes give the same names in the same order.
        std::unique_ptr<engine::File> file;
        std::unique_ptr<engine::NdxFile> ndx;
        check(engine::open_posix_file(utility::index_path(db, "BYNAME"), false, false, &file),
              "open index");
        check(engine::NdxFile::open(std::move(file), false, &ndx), "open index");
        std::vector<std::string> walked;
        std::uint32_t rec = 0;
        std::string key;
        for (ndx->first(); ndx->next(&rec).ok();) {
            check(ndx->current(&key, &rec), "index entry");
            walked.push_back(trimmed(key));
        }
        same_or_exit(walked, sql_column(lite, "SELECT name FROM t INDEXED BY byname ORDER BY name"),
                     "index");
        std::printf("  both walk the same %zu names in the same order\n", walked.size());
    }

    {
        utility::OpenDatabase open;
        check(utility::open_database(db, true, &open), "open");
        for (std::uint32_t i = 2; i <= kRecords; i += 2)
            check(open.dbf->set_deleted(i, true), "delete");
        check(open.dbf->sync(), "sync");
    }
    utility::RestructureOptions options;
    options.keep_backup = false;
    utility::RestructureResult result;
    auto start = Clock::now();
    check(utility::pack_database(db, options, &result), "pack");
    const double ours_pack = ms_since(start);
    start = Clock::now();
    sql(lite, "DELETE FROM t WHERE rowid % 2 = 0");
    const double lite_delete = ms_since(start);
    start = Clock::now();
    sql(lite, "VACUUM");
    const double lite_vacuum = ms_since(start);
    std::printf(
        "pack, every other record deleted (%u left, index rebuilt)\n"
        "                                 ours %8.1f ms   sqlite3 DELETE %8.1f ms, "
        "+ VACUUM %8.1f ms = %8.1f ms\n",
        result.records_after, ours_pack, lite_delete, lite_vacuum, lite_delete + lite_vacuum);
    {  // Both keep the same records, memo texts included, in the same order.
        utility::OpenDatabase open;
        check(utility::open_database(db, false, &open), "open");
        std::vector<std::string> kept;
        std::string image(open.dbf->image_length(), ' ');
        std::vector<std::uint8_t> memo(engine::kMemoBufferBytes);
        for (std::uint32_t rec = 1; rec <= open.dbf->record_count(); ++rec) {
            bool deleted = false;
            check(open.dbf->read_record(rec, bytes_of(image), &deleted), "read");
            std::size_t length = 0;
            check(open.dbt->read(std::string_view(image).substr(30, 10), memo, &length), "memo");
            kept.push_back(trimmed(image.substr(0, 20)) + "|" +
                           std::string(reinterpret_cast<const char*>(memo.data()), length) +
                           (deleted ? "|deleted" : ""));
        }
        same_or_exit(kept, sql_column(lite, "SELECT name || '|' || notes FROM t ORDER BY rowid"),
                     "pack");
        std::printf("  both keep the same %zu records\n", kept.size());
    }
    sqlite3_close(lite);
    if (std::getenv("QB_BENCH_KEEP") == nullptr)
        std::filesystem::remove_all(folder);
    else
        std::printf("kept %s\n", folder.c_str());
}

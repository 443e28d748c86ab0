// CSV import and export of 65 535 records against sqlite3's own (.import and .mode csv output of
// the same rows), side by side, best of three; sqlite3 at its best settings (tests/bench_runs.h).
// Both sides' results are compared afterwards (the rows each imported, read back through its own
// export, against the rows of the file): the benchmark exits 1 when they differ.  Run by hand:
// build/bench/transfer_bench.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "tests/bench_runs.h"
#include "transfer/csv.h"
#include "transfer/export.h"
#include "transfer/import.h"

namespace {

namespace fs = std::filesystem;
using namespace qb::transfer;

constexpr int kRecords = 65535;
constexpr int kRounds = 3;

std::string make_csv() {
    // The fixed seed gives every run of the same build the same rows, so that timings can be
    // compared.
    std::mt19937 random(42);
    // Some words hold the separator, a quote or letters of several bytes, so both sides have to
    // quote and unquote: say "hi" stands in the file with its quotes doubled.
    const char* words[] = {"Smith",      "Jones", "Müller", "O'Brien", "a,b",
                           "say \"hi\"", "Zoë",   "Paris",  "Köln",    "New York"};
    std::string text;
    append_csv_record(&text, {"name", "city", "amount", "count", "born", "note"}, ',');
    for (int i = 0; i < kRecords; ++i) {
        char amount[32], born[16];
        std::snprintf(amount, sizeof amount, "%d.%02d", static_cast<int>(random() % 100000),
                      static_cast<int>(random() % 100));
        // Days stop at 28, so that each date exists in whatever month is drawn.
        std::snprintf(born, sizeof born, "%04d-%02d-%02d", 1900 + static_cast<int>(random() % 120),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        append_csv_record(&text,
                          {std::string(words[random() % 10]) + " " + words[random() % 10],
                           words[random() % 10], amount, std::to_string(random() % 5000), born,
                           std::string(words[random() % 10]) + " and " + words[random() % 10] +
                               " went to " + words[random() % 10]},
                          ',');
    }
    return text;
}

// Returns the shortest of kRounds runs in seconds, since other work on the machine can only
// lengthen a run. `run` is called again without any clean-up in between, so it must itself clear
// away what would disturb the next round.
double best_of(const std::function<void()>& run) {
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Puts the settings for data_bytes before the caller's arguments. A failed run ends the benchmark,
// so its time never enters the results.
void sqlite(std::uintmax_t data_bytes, const std::vector<std::string>& arguments,
            const fs::path& out) {
    std::vector<std::string> words = qb::testing::sqlite_at_its_best(data_bytes);
    words.insert(words.end(), arguments.begin(), arguments.end());
    if (qb::testing::run_command(words, out) != 0) {
        std::fprintf(stderr, "transfer_bench: sqlite3 failed\n");
        std::exit(1);
    }
}

// The rows of a CSV file, the header row left out (the two sides spell the names differently).
std::vector<std::vector<std::string>> csv_rows(const std::string& path) {
    // The exports of both sides go through this one reader, so a difference in quoting or line
    // ends does not count, only a difference in the values.
    SourceTable table;
    if (std::string error = read_csv_table(path, path, ',', qb::codepage::CodePage::utf8, &table);
        !error.empty()) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return table.rows;
}

std::size_t checksum(const std::vector<std::vector<std::string>>& rows) {
    std::size_t sum = 0;
    // The factor 31 makes the order of the values count, and the sum may wrap around. Where one
    // row ends and the next begins does not enter it; the sums are only printed, and main compares
    // the rows themselves.
    for (const std::vector<std::string>& row : rows)
        for (const std::string& value : row) sum = sum * 31 + std::hash<std::string>{}(value);
    return sum;
}

}  // namespace

// The imports must run before the exports: T.DBF and t.db, as the last import round leaves them,
// are what the export rounds read. The comparison at the end then covers import and export
// together.
int main() {
    std::string pattern = (fs::temp_directory_path() / "qb_transfer_bench_XXXXXX").string();
    // mkdtemp puts the real name in place of the X's, so the folder can be read from `pattern`
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path folder = pattern;
    const std::string csv_path = (folder / "ROWS.CSV").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anyone reads it or asks for its size.
    std::ofstream(csv_path, std::ios::binary) << make_csv();
    const std::string dbf = (folder / "T.DBF").string(), dbt = (folder / "T.DBT").string();

    const double our_import = best_of([&] {
        fs::remove(dbf);
        SourceTable table;
        ImportPlan plan;
        if (!read_csv_table(csv_path, "ROWS.CSV", ',', qb::codepage::CodePage::utf8, &table)
                 .empty() ||
            !plan_new_database(table, &plan).empty())
            std::exit(1);
        check_values(table, &plan);
        // Any other count ends the benchmark, so a partial import is never timed as a fast one.
        if (import_new_database(table, plan, dbf, dbt, "T", nullptr).records != kRecords)
            std::exit(1);
    });
    const std::string db = (folder / "t.db").string();
    const std::uintmax_t csv_bytes = fs::file_size(csv_path);
    const double sqlite_import = best_of([&] {
        // With the table already there, .import would add the rows to the old ones and take the
        // header line for a record, so every round starts without the file.
        fs::remove(db);
        sqlite(csv_bytes, {db, ".mode csv", ".import " + csv_path + " t"}, folder / "import.txt");
    });
    const std::string out_csv = (folder / "OUT.CSV").string();
    const double our_export = best_of([&] {
        SourceDatabase source;
        // Opening the database is part of the measured time, as it is for sqlite3, which opens its
        // file anew in every round.
        if (!source.open(dbf, dbt).empty()) std::exit(1);
        ExportOptions options;
        if (export_records(source, out_csv, "", "OUT.CSV", options, nullptr).records != kRecords)
            std::exit(1);
    });
    const std::string sqlite_csv = (folder / "sqlite.csv").string();
    const double sqlite_export = best_of([&] {
        // The header line is needed: csv_rows leaves out the first row, which would otherwise be a
        // record.
        sqlite(fs::file_size(db),
               {db, ".headers on", ".mode csv", ".output " + sqlite_csv, "SELECT * FROM t"},
               folder / "export.txt");
    });
    std::printf("%d records, CSV %.1f MB, best of %d\n", kRecords,
                static_cast<double>(fs::file_size(csv_path)) / 1e6, kRounds);
    std::printf("  CSV import   ours %7.3f s   sqlite3 .import     %7.3f s\n", our_import,
                sqlite_import);
    std::printf("  CSV export   ours %7.3f s   sqlite3 .mode csv   %7.3f s\n", our_export,
                sqlite_export);

    // Each side imported every row with every value as the file holds it, and exported them so.
    const std::vector<std::vector<std::string>> source = csv_rows(csv_path);
    const std::vector<std::vector<std::string>> ours = csv_rows(out_csv);
    const std::vector<std::vector<std::string>> theirs = csv_rows(sqlite_csv);
    std::printf(
        "  rows exported: ours %zu, sqlite3 %zu, the file %zu; checksums %016zx %016zx %016zx\n",
        ours.size(), theirs.size(), source.size(), checksum(ours), checksum(theirs),
        checksum(source));
    // Order and spelling both count: an amount of 7.50 that came back as 7.5 would fail here. The
    // folder is then left in place, so the files can be looked at.
    if (ours != source || theirs != source) {
        std::fprintf(stderr, "transfer_bench: the two sides' rows differ\n");
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}

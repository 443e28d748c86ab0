// Benchmark: BROWSE, Locate and Replace on a database of 65 535 records (three character fields
// A, B, C of 20 and a memo field M; an index on A), as whole headless sessions through the
// launcher.  Each figure is the extra time of a session doing the thing over one that only opens
// QXVIEW in the order of the index and leaves:
//   browse pgdn   PgDn in BROWSE, the screen of twenty rows complete (per key)
//   browse end    End and Home in BROWSE (per key)
//   locate        a Locate from the first to the last record without a match over A, B, C and
//                 the memo texts, against sqlite3 running
//                 SELECT count(*) ... WHERE a LIKE '%x%' OR b LIKE ... OR m LIKE ... over the same
//                 rows (the sqlite3 process as a whole, at its best settings: tests/bench_runs.h);
//                 "locate paired" is the median of rounds that run the session alone, the
//                 Locate and sqlite3 one right after the other, each round's extra time over
//                 sqlite3's
//   replace       a Replace run without verification over the 10 000 records whose B holds the
//                 text, with the commits after each save and with --defer-commits
// Goals: a browse page under 2 ms; Locate no slower than sqlite3's whole query.
// Run it by hand: build/bench/view_runs_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/file_io.h"
#include "tests/bench_runs.h"
#include "tests/session_helper.h"
#include "view/tests/view_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qb::testing::Session;
using namespace qb::view::testing;

constexpr int kRecords = 65535;
constexpr int kMatches = 10000;  // records whose B holds "MATCH"
constexpr int kRuns = 3;
constexpr int kPairedRounds = 11;

std::string value(const char* field, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%07d", field, (i * 7919) % 1000003);
    return text;
}

std::string memo_text(int i) {
    return "Customer note " + std::to_string(i) +
           ": pays within ten days.\r\nAsk for the purchasing manager, not the front desk.";
}

std::string pad(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

bool build(const fs::path& folder) {
    using namespace qb::engine;
    std::unique_ptr<File> dbf_file, dbt_file;
    if (!open_posix_file((folder / "BENCH.DBF").string(), true, true, &dbf_file).ok() ||
        !open_posix_file((folder / "BENCH.DBT").string(), true, true, &dbt_file).ok()) {
        return false;
    }
    std::vector<DbfField> fields = {
        {"A", 'C', 20, 0, 0}, {"B", 'C', 20, 0, 0}, {"C", 'C', 20, 0, 0}, {"M", 'M', 10, 0, 0}};
    std::unique_ptr<DbfFile> dbf;
    std::unique_ptr<DbtFile> dbt;
    if (!DbfFile::create(std::move(dbf_file), fields, &dbf).ok() ||
        !DbtFile::create(std::move(dbt_file), &dbt).ok()) {
        return false;
    }
    FILE* sql = std::fopen((folder / "bench.sql").c_str(), "w");
    std::fprintf(sql, "CREATE TABLE t(a TEXT, b TEXT, c TEXT, m TEXT);\nBEGIN;\n");
    for (int i = 1; i <= kRecords; ++i) {
        const std::string a = value("A", i), c = value("C", i);
        const std::string b =
            i % 6 == 0 && i / 6 <= kMatches ? "MATCH" + value("B", i) : value("B", i);
        const std::string text = memo_text(i);
        std::string reference;
        if (!dbt->write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                        &reference)
                 .ok()) {
            return false;
        }
        const std::string image = pad(a, 20) + pad(b, 20) + pad(c, 20) + reference;
        std::uint32_t rec = 0;
        if (!dbf->append_record({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()},
                                &rec)
                 .ok()) {
            return false;
        }
        std::fprintf(sql, "INSERT INTO t VALUES('%s','%s','%s','%s');\n", a.c_str(), b.c_str(),
                     c.c_str(), text.c_str());
    }
    std::fprintf(sql, "COMMIT;\n");
    std::fclose(sql);
    if (!dbt->sync().ok() || !dbf->sync().ok()) return false;
    if (std::system(("sqlite3 '" + (folder / "bench.db").string() + "' < '" +
                     (folder / "bench.sql").string() + "'")
                        .c_str()) != 0) {
        return false;
    }
    return write_index(folder / "IDXA.NDX", folder / "BENCH.DBF", "A", 20).empty();
}

double median(const std::vector<double>& times) {
    return qb::testing::summary(times).median;
}

double run(Session& s, const std::string& keys, std::string* last_screen = nullptr) {
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        const qb::testing::SessionResult result = qb::testing::timed_run(s, keys, &times);
        if (result.exit_code != 3 || result.timed_out) {
            std::fprintf(stderr, "session ended with %d\n%s\n", result.exit_code,
                         result.screen_text().c_str());
        }
        if (last_screen != nullptr) *last_screen = result.screen_text();
    }
    return median(times);
}

std::string repeat(const std::string& keys, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += keys;
    return all;
}

void report(const char* what, double base, double with, int n) {
    std::printf("%-16s %9.3f ms per key  (%d keys: %.3f s, session alone %.3f s)\n", what,
                (with - base) / n * 1000.0, n, with, base);
}

Session& prepared(Session& s) {
    s.time_limit(std::chrono::seconds(900));
    if (!build(s.data_dir())) {
        std::fprintf(stderr, "could not build the database\n");
        std::exit(2);
    }
    s.option("--db").option("BENCH");
    s.type("M");  // first start: QXMAIN writes BENCH.DRF
    s.run();
    change_settings(s.data_dir() / "BENCH.DRF", {.index = 1, .flags = 0, .name = "IDXA"});
    return s;
}

constexpr const char* kLocateQuery =
    "SELECT count(*) FROM t WHERE a LIKE '%QQQQ%' OR b LIKE '%QQQQ%' OR c LIKE '%QQQQ%' OR "
    "m LIKE '%QQQQ%';";

// sqlite3's whole process over the same rows, at its best settings (tests/bench_runs.h); its count
// goes into *count, -1 when sqlite3 failed.
double sqlite_run(const fs::path& folder, long* count) {
    const std::string query = kLocateQuery;
    std::vector<double> times;
    *count = -1;
    for (int r = 0; r < kRuns; ++r) {
        if (qb::testing::timed_sqlite_query(folder / "bench.db", query, {}, folder / "sqlite.txt",
                                            &times) != 0) {
            return median(times);
        }
    }
    *count = std::atol(qb::testing::read_text(folder / "sqlite.txt").c_str());
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const bool locate_only = argc > 1 && std::string(argv[1]) == "locate";
    constexpr int kPages = 1000, kEnds = 300;
    Session s;
    prepared(s);
    const std::string fields = "<Space><Down><Space><Down><Space><Down><Space><F10>";
    const double base = run(s, "VIB");
    std::string screen;
    const double pgdn = run(s, "VIBB" + repeat("<PgDn>", kPages), &screen);
    report("browse pgdn", base, pgdn, kPages);
    std::printf("  (the last screen: %s)\n",
                screen.substr(22 * 81, 80).c_str());  // the status line after the pages
    report("browse end", base, run(s, "VIBB" + repeat("<End><Home>", kEnds) + "<End>"),
           2 * kEnds + 1);
    // The screen at the end of the Locate is kept (locate.txt) before its message is taken away.
    const double locate =
        run(s, "VIBLQQQQ<Enter>" + fields + s.snap("locate.txt") + "<Enter>", &screen);
    std::printf("%-16s %9.3f ms for %d records  (%s)\n", "locate", (locate - base) * 1000.0,
                kRecords,
                screen.find("VIEW") != std::string::npos ? "ran to the end" : "DID NOT END");
    const bool locate_none =
        qb::testing::read_text(s.root() / "locate.txt").find("No matches found.") !=
        std::string::npos;
    long count = -1;
    const double sqlite = sqlite_run(s.data_dir(), &count);
    std::printf("%-16s %9.3f ms for the whole sqlite3 process\n", "sqlite3", sqlite * 1000.0);
    // Both sides must find the same: no record holds the text.
    const bool same = count == 0 && locate_none;
    std::printf("  (sqlite3 count %ld, Locate %s: %s)\n", count,
                locate_none ? "found none" : "did not report none",
                same ? "the same" : "DIFFERENT");
    if (!same) return 1;
    const double no_memo = run(s, "VIBLQQQQ<Enter><Space><Down><Space><Down><Space><F10><Enter>");
    std::printf("%-16s %9.3f ms for %d records, A B C only\n", "locate", (no_memo - base) * 1000.0,
                kRecords);
    // Rounds of the session alone, the Locate and sqlite3's query one right after the other, so
    // that both sides meet the machine's changes of speed alike: the median of the rounds' ratios.
    std::vector<double> ratios;
    for (int r = 0; r < kPairedRounds; ++r) {
        std::vector<double> alone, with, theirs;
        qb::testing::timed_run(s, "VIB", &alone);
        qb::testing::timed_run(s, "VIBLQQQQ<Enter>" + fields + "<Enter>", &with);
        if (qb::testing::timed_sqlite_query(s.data_dir() / "bench.db", kLocateQuery, {},
                                            s.data_dir() / "sqlite.txt", &theirs) != 0) {
            return 1;
        }
        ratios.push_back((with.back() - alone.back()) / theirs.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-16s %9.2f median of %d rounds of ours / sqlite3 (%.2f to %.2f)\n",
                "locate paired", ratios[ratios.size() / 2], kPairedRounds, ratios.front(),
                ratios.back());
    if (locate_only) return 0;

    // Replace: each run changes the file, so every run starts from a fresh copy.
    for (const bool deferred : {false, true}) {
        std::vector<double> times;
        for (int r = 0; r < kRuns; ++r) {
            Session fresh;
            prepared(fresh);
            if (deferred) fresh.option("--defer-commits");
            const double alone = run(fresh, "VIB");
            fresh.type("VIBORMATCH<Enter>HIT<Enter><Down>" + std::string("<Space><F10>N"));
            const auto start = Clock::now();
            fresh.run();
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count() - alone);
            const std::string data = file_bytes(fresh.data_dir() / "BENCH.DBF");
            std::size_t left = 0;
            for (std::size_t at = data.find("MATCH"); at != std::string::npos;
                 at = data.find("MATCH", at + 1)) {
                ++left;
            }
            if (r == 0) std::printf("  (records still holding MATCH after the run: %zu)\n", left);
        }
        std::printf("%-16s %9.3f s for %d records (%.3f ms each)%s\n", "replace", median(times),
                    kMatches, median(times) / kMatches * 1000.0,
                    deferred ? ", --defer-commits" : ", commits after each save");
    }
    return 0;
}

// Benchmark: the report program printing the group totals of the 65 535-record benchmark
// database (count, total and average of AMOUNT per GRP, in the order of the GRP index) to a
// file, as a whole headless session: the launcher, QXMAIN, P R, the letter, the range, the
// destination, the run over every record, and back to the main menu to quit.  Beside it, the
// sqlite3 command running SELECT g, count(*), sum(x), avg(x) ... GROUP BY g over the same rows
// as a whole process.  Prints the median and fastest of several runs of each, their ratio, the
// cost of a session that only starts and quits, and whether both sides printed the same figures.
// Goal: the report under 0.5 s and within 2x of sqlite3.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/tests/bench_database.h"
#include "tests/bench_runs.h"
#include "tests/session_helper.h"

namespace {

namespace fs = std::filesystem;
using qb::testing::kSqlite;
using qb::testing::read_text;
using qb::testing::summary;
using qb::testing::Timing;
constexpr int kRuns = 7;

// Lines of blank-separated words, each rejoined with single blanks; empty lines dropped.
std::vector<std::string> words_of(const std::string& text, char separator) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::replace(line.begin(), line.end(), separator, ' ');
        std::istringstream words(line);
        std::string word, joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty()) lines.push_back(joined);
    }
    return lines;
}

}  // namespace

int main() {
    using qb::testing::Session;
    Session report;
    std::string error = qb::report::testing::write_bench_database(report.data_dir().string());
    if (!error.empty()) {
        std::fprintf(stderr, "report_bench: %s\n", error.c_str());
        return 1;
    }
    report.option("--db").option("BENCH");

    // The same rows for sqlite3, loaded once before the timed runs.
    const fs::path folder = report.root();
    const fs::path database = folder / "bench.sqlite";
    if (!qb::testing::load_sqlite_rows(folder, database, [](std::ostream& rows) {
            for (const auto& row : qb::report::testing::bench_rows()) {
                rows << row.group << ',' << row.amount << '\n';
            }
        })) {
        std::fprintf(stderr, "report_bench: %s could not load the rows\n", kSqlite);
        return 1;
    }
    const std::string query =
        "SELECT g, count(*), printf('%.2f', sum(x)), printf('%.2f', avg(x)) FROM t GROUP BY g "
        "UNION ALL SELECT 'ALL', count(*), printf('%.2f', sum(x)), printf('%.2f', avg(x)) FROM t";

    std::vector<double> report_runs, sqlite_runs, empty_runs;
    for (int run = 0; run < kRuns; ++run) {
        fs::remove(report.data_dir() / "QX.LST");
        const qb::testing::SessionResult result =
            qb::testing::timed_run(report, "PRA<F10>F<F10>Q", &report_runs);
        if (result.exit_code != 0) {
            std::fprintf(stderr, "report_bench: the session ended with %d\n%s\n", result.exit_code,
                         result.screen_text().c_str());
            return 1;
        }
        qb::testing::timed_run(report, "Q", &empty_runs);

        const int status = qb::testing::timed_sqlite_query(database, query, {"-separator", " "},
                                                           folder / "sqlite.txt", &sqlite_runs);
        if (status != 0) {
            std::fprintf(stderr, "report_bench: sqlite3 ended with %d\n", status);
            return 1;
        }
    }

    const std::vector<std::string> printed = words_of(read_text(report.data_dir() / "QX.LST"), ' ');
    const std::vector<std::string> grouped = words_of(read_text(folder / "sqlite.txt"), ' ');
    const Timing r = summary(report_runs), q = summary(sqlite_runs), e = summary(empty_runs);
    std::printf("report_bench: %d records in %zu groups, %d runs each\n",
                qb::report::testing::kBenchRecords, grouped.empty() ? 0 : grouped.size() - 1,
                kRuns);
    std::printf("  QXREPRTP session (P R, to a file)   median %.3f s  fastest %.3f s\n", r.median,
                r.fastest);
    std::printf("  sqlite3 GROUP BY, whole process     median %.3f s  fastest %.3f s\n", q.median,
                q.fastest);
    std::printf("  ratio report / sqlite3 (medians)    %.2f\n", r.median / q.median);
    std::printf("  a session that only starts and quits: median %.3f s\n", e.median);
    std::printf("  same totals on both sides: %s\n", printed == grouped ? "yes" : "NO");
    if (printed != grouped) {
        for (std::size_t i = 0; i < std::max(printed.size(), grouped.size()); ++i) {
            std::printf("    report: %-50s sqlite3: %s\n",
                        i < printed.size() ? printed[i].c_str() : "",
                        i < grouped.size() ? grouped[i].c_str() : "");
        }
        return 1;
    }
    return 0;
}

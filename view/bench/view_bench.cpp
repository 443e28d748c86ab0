// Benchmark: QXVIEW on a database of 65 535 records with five character indexes, as whole
// headless sessions through the launcher.  Each figure is the extra time of a session that does
// the thing N times over one that only opens the record screen and leaves, divided by N, so it
// is the time from the key to the next record's screen being complete (or to a save being done):
//   step        Down in the order of the first index
//   end         End and Home, each showing its record (the figure is per key)
//   step/notdel, end/notdel   the same with display mode Not deleted, every other record deleted
//   save        a CHANGE that moves the record's key in each of the five indexes, with its
//               commits (the data file and five indexes synced), and again with --defer-commits
//               (the figure before the commit)
// Goals: a step under 1 ms, End under 2 ms, a save under 5 ms before its commit.
// Each session chooses the first index as the primary one on QXVIEW's order menu (I, B).
// Run it by hand: build/bench/view_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/session_helper.h"
#include "view/tests/view_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qb::testing::Session;
using namespace qb::view::testing;

constexpr int kRecords = 65535;
constexpr int kRuns = 3;
const char* const kFields[] = {"A", "B", "C", "D", "E"};

std::string key_text(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "K%07d", (i * 7919) % 1000003);
    return text;
}

bool build(const fs::path& folder, bool every_other_deleted) {
    std::vector<TestColumn> columns;
    for (const char* f : kFields) columns.push_back({f, 'C', 10, 0});
    std::vector<std::vector<std::string>> records;
    for (int i = 1; i <= kRecords; ++i) {
        const std::string k = key_text(i);
        records.push_back({k, k, k, k, k});
    }
    if (std::string e = write_table(folder / "BENCH.DBF", columns, records); !e.empty()) {
        std::fprintf(stderr, "%s\n", e.c_str());
        return false;
    }
    if (every_other_deleted) {
        std::string bytes = file_bytes(folder / "BENCH.DBF");
        const std::size_t header =
            static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        const std::size_t length =
            static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        for (int i = 1; i <= kRecords; i += 2)
            bytes[header + static_cast<std::size_t>(i - 1) * length] = '*';
        FILE* out = std::fopen((folder / "BENCH.DBF").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    for (const char* f : kFields) {
        if (!write_index(folder / (std::string("IDX") + f + ".NDX"), folder / "BENCH.DBF", f, 10)
                 .empty()) {
            return false;
        }
    }
    return true;
}

void write_settings(const Session& s) {
    // QXMAIN writes the settings file on the first open; the indexes are then listed in it.
    for (int k = 1; k <= 5; ++k) {
        change_settings(s.data_dir() / "BENCH.DRF",
                        {.index = k, .flags = 0, .name = std::string("IDX") + kFields[k - 1]});
    }
}

// The record number on the status line of the last screen (-1 when it is not the record screen).
int record_shown(const qb::testing::SessionResult& result) {
    const std::string& line = result.row(23);
    const std::size_t at = line.find("Record :");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
}

double run(Session& s, const std::string& keys) {
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        s.type(keys);
        const auto start = Clock::now();
        qb::testing::SessionResult result = s.run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (r == 0) std::printf("  (the last screen shows record %d)\n", record_shown(result));
        if (result.exit_code != 3 || result.timed_out || record_shown(result) < 0) {
            std::fprintf(stderr, "session ended with %d\n%s\n", result.exit_code,
                         result.screen_text().c_str());
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string repeat(const std::string& keys, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += keys;
    return all;
}

void report(const char* what, double base, double with, int n) {
    std::printf("%-14s %8.3f ms per key  (%d keys: %.3f s, session alone %.3f s)\n", what,
                (with - base) / n * 1000.0, n, with, base);
}

Session& prepared(Session& s, bool every_other_deleted) {
    s.time_limit(std::chrono::seconds(600));
    if (!build(s.data_dir(), every_other_deleted)) std::exit(2);
    s.option("--db").option("BENCH");
    s.type("M");  // first start: QXMAIN writes BENCH.DRF
    s.run();
    write_settings(s);
    return s;
}

}  // namespace

int main() {
    constexpr int kSteps = 2000, kEnds = 500, kSaves = 200;
    {
        Session s;
        prepared(s, false);
        const double base = run(s, "VIB");
        report("step", base, run(s, "VIB" + repeat("<Down>", kSteps)), kSteps);
        report("end", base, run(s, "VIB" + repeat("<End><Home>", kEnds) + "<End>"), 2 * kEnds + 1);
        std::string saves;
        for (int i = 0; i < kSaves; ++i) {
            const std::string k = "Z" + std::to_string(1000000 + i);
            saves +=
                "C" + k + "<Enter>" + k + "<Enter>" + k + "<Enter>" + k + "<Enter>" + k + "<F10>";
        }
        report("save (5 keys)", base, run(s, "VIB" + saves), kSaves);
        // The same without the commits after each save (they come when QXVIEW ends).
        Session deferred;
        prepared(deferred, false).option("--defer-commits");
        const double quiet = run(deferred, "VIB");
        report("save, no sync", quiet, run(deferred, "VIB" + saves), kSaves);
        const std::string data = file_bytes(deferred.data_dir() / "BENCH.DBF");
        std::printf("  (the last save is in the data file: %s)\n",
                    data.find("Z1000199  Z1000199") != std::string::npos ? "yes" : "NO");
    }
    {
        Session s;
        prepared(s, true);
        const double base = run(s, "VIBODNO");
        report("step/notdel", base, run(s, "VIBODNO" + repeat("<Down>", kSteps)), kSteps);
        report("end/notdel", base, run(s, "VIBODNO" + repeat("<End><Home>", kEnds) + "<End>"),
               2 * kEnds + 1);
    }
    return 0;
}

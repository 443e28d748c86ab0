// engine_bench: the file manager against SQLite on the work a database session does.
//   append   65 535 records of 150 bytes keeping a 20-character and a numeric index; the engine
//            commits once at the end (deferred commits), SQLite runs one transaction
//   seek     65 535 seeks of random names in the character index
//   scan     every record in record order
//   ordered  every record in name order
// Usage: engine_bench [DIR [engine|sqlite]] (default /tmp, both).  Prints one line per task with
// both times (0 for the side not run, when profiling one of them).
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/file_manager.h"
#include "engine/ndx_file.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

constexpr int kRecords = 65535;

std::string name_of(int i) {
    char text[21];
    std::snprintf(text, sizeof text, "NAME%08u%08d", (i * 2654435761u) % 100000000u, i);
    return text;
}
double amount_of(int i) {
    return ((i * 7919) % 1000000) / 100.0;
}
std::string rest_of(int i) {
    std::string text = "street " + std::to_string(i) + ", some town, some county";
    text.resize(120, ' ');
    return text;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Times {
    double append = 0, seek = 0, scan = 0, ordered = 0;
};

void must(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "engine_bench: %s failed\n", what);
        std::exit(1);
    }
}

Times run_engine(const std::string& dir, const std::vector<int>& probes) {
    Times t;
    must(testing::create_dbf(dir + "/BENCH.DBF",
                             {{"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2}, {"REST", 'C', 120, 0}}),
         "create dbf");
    must(testing::create_ndx(dir + "/BNAME.NDX", KeyType::character, 20, "NAME"), "create ndx");
    must(testing::create_ndx(dir + "/BAMOUNT.NDX", KeyType::numeric, 8, "AMOUNT"), "create ndx");
    testing::MapFarMemory far;
    auto resident = std::make_unique<testing::ResidentArea>();
    FileManager fm(resident->span(), far);
    must(fm.open_data(0, dir + "/BENCH.DBF") == kFmOk, "open");
    must(fm.open_index(0, dir + "/BNAME.NDX") == kFmOk, "open");
    must(fm.open_index(1, dir + "/BAMOUNT.NDX") == kFmOk, "open");
    std::uint16_t record = far.allocate(150), name = far.allocate(20), amount = far.allocate(8);
    fm.set_record_buffer(0, record);
    fm.set_key_buffer(0, name);
    fm.set_key_buffer(1, amount);

    auto start = Clock::now();
    for (int i = 1; i <= kRecords; ++i) {
        char number[11];
        std::snprintf(number, sizeof number, "%10.2f", amount_of(i));
        std::string image = name_of(i) + number + rest_of(i);
        std::memcpy(far.block(record).data(), image.data(), 150);
        std::uint16_t rec = 0;
        must(fm.append_record(0, &rec) == kFmOk, "append");
        std::memcpy(far.block(name).data(), image.data(), 20);
        std::string key = numeric_key(amount_of(i));
        std::memcpy(far.block(amount).data(), key.data(), 8);
        must(fm.index_insert(0, rec) == kFmOk && fm.index_insert(1, rec) == kFmOk, "insert");
    }
    must(fm.commit_data(0) == kFmOk && fm.commit_index(0) == kFmOk && fm.commit_index(1) == kFmOk,
         "commit");
    t.append = seconds_since(start);

    start = Clock::now();
    std::uint16_t rec = 0;
    for (int probe : probes) {
        std::string key = name_of(probe);
        std::memcpy(far.block(name).data(), key.data(), 20);
        must(fm.index_seek(0, &rec) == kFmOk && rec == probe, "seek");
    }
    t.seek = seconds_since(start);

    start = Clock::now();
    std::uint16_t deleted = 0;
    long sum = 0;
    for (int i = 1; i <= kRecords; ++i) {
        must(fm.read_record(0, static_cast<std::uint16_t>(i), &deleted) == kFmOk, "read");
        sum += far.block(record)[0];
    }
    t.scan = seconds_since(start);

    start = Clock::now();
    fm.index_first(0);
    int seen = 0;
    while (fm.read_next_by_index(0, 0, &deleted) == kFmOk) ++seen;
    must(seen == kRecords && sum > 0, "ordered scan");
    t.ordered = seconds_since(start);
    fm.shutdown();
    return t;
}

void sql(sqlite3* db, const char* text) {
    char* error = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::exit(1);
    }
}

Times run_sqlite(const std::string& dir, const std::vector<int>& probes) {
    Times t;
    std::string path = dir + "/bench.sqlite";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    must(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    sql(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, rest TEXT)");
    sql(db, "CREATE INDEX t_name ON t(name)");
    sql(db, "CREATE INDEX t_amount ON t(amount)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    auto start = Clock::now();
    sql(db, "BEGIN");
    for (int i = 1; i <= kRecords; ++i) {
        std::string name = name_of(i), rest = rest_of(i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, amount_of(i));
        sqlite3_bind_text(insert, 4, rest.c_str(), -1, SQLITE_TRANSIENT);
        must(sqlite3_step(insert) == SQLITE_DONE, "sqlite insert");
        sqlite3_reset(insert);
    }
    sql(db, "COMMIT");
    t.append = seconds_since(start);
    sqlite3_finalize(insert);

    sqlite3_stmt* seek = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM t WHERE name >= ? ORDER BY name LIMIT 1", -1, &seek,
                       nullptr);
    start = Clock::now();
    for (int probe : probes) {
        std::string name = name_of(probe);
        sqlite3_bind_text(seek, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        must(sqlite3_step(seek) == SQLITE_ROW && sqlite3_column_int(seek, 0) == probe, "seek");
        sqlite3_reset(seek);
    }
    t.seek = seconds_since(start);
    sqlite3_finalize(seek);

    for (auto [query, slot] : {std::pair{"SELECT * FROM t ORDER BY id", &t.scan},
                               std::pair{"SELECT * FROM t ORDER BY name", &t.ordered}}) {
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, query, -1, &scan, nullptr);
        start = Clock::now();
        int rows = 0;
        long sum = 0;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            sum += sqlite3_column_bytes(scan, 3) + sqlite3_column_bytes(scan, 1);
            ++rows;
        }
        *slot = seconds_since(start);
        must(rows == kRecords && sum > 0, "sqlite scan");
        sqlite3_finalize(scan);
    }
    sqlite3_close(db);
    return t;
}

}  // namespace
}  // namespace qb::engine

int main(int argc, char** argv) {
    using namespace qb::engine;
    std::string base = argc > 1 ? argv[1] : "/tmp";
    std::string dir = base + "/qb_engine_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::mt19937 random(65535);
    std::vector<int> probes(kRecords);
    for (int& probe : probes) probe = 1 + static_cast<int>(random() % kRecords);
    std::string only = argc > 2 ? argv[2] : "";
    Times engine = only == "sqlite" ? Times{} : run_engine(dir, probes);
    Times sqlite = only == "engine" ? Times{} : run_sqlite(dir, probes);
    std::printf("%-44s %10s %10s\n", "task (65 535 records, 150 bytes, 2 indexes)", "engine s",
                "sqlite s");
    std::printf("%-44s %10.3f %10.3f\n", "append + keep both indexes, commit at end", engine.append,
                sqlite.append);
    std::printf("%-44s %10.3f %10.3f\n", "random seeks in the character index", engine.seek,
                sqlite.seek);
    std::printf("%-44s %10.3f %10.3f\n", "full scan in record order", engine.scan, sqlite.scan);
    std::printf("%-44s %10.3f %10.3f\n", "full scan in index order", engine.ordered,
                sqlite.ordered);
    std::filesystem::remove_all(dir);
    return 0;
}

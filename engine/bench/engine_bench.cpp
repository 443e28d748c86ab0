// engine_bench: the file manager against SQLite on the work a database session does, at 1 000,
// 10 000 and 65 535 records (or the counts given).
//   append   records of 150 bytes keeping a 20-character and a numeric index; the engine commits
//            once at the end (deferred commits), SQLite runs one transaction
//   seek     as many seeks of random names in the character index
//   scan     every record in record order
//   ordered  every record in name order
// SQLite gets its best settings for a single user that keep its durability: a 64 MiB page cache
// (the engine keeps whole indexes in memory) and exclusive locking (the engine takes no lock per
// statement); synchronous and the rollback journal stay at their defaults, as the engine syncs
// on every commit too.  Both sides compute the same check figures (the seeks' record numbers,
// and for the scans a sum over the name and rest bytes weighted by the row's position, so the
// order counts too) and the bench stops when they differ.  Short tasks are repeated and the best
// pass counts.
// Usage: engine_bench [DIR [engine|sqlite [COUNT...]]] (default /tmp, both).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/bench/sqlite_peer.h"
#include "engine/dbf_file.h"
#include "engine/file_manager.h"
#include "engine/ndx_file.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

constexpr int kNameBytes = 20, kAmountBytes = 10, kRestBytes = 120;
constexpr int kRecordBytes = kNameBytes + kAmountBytes + kRestBytes;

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
    text.resize(kRestBytes, ' ');
    return text;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a task computed, compared between the two sides.
struct Check {
    long long value = 0;
    bool operator==(const Check&) const = default;
};

struct Result {
    double append = 0, seek = 0, scan = 0, ordered = 0;
    Check seeks, scanned, ordered_rows;
};

void must(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "engine_bench: %s failed\n", what);
        std::exit(1);
    }
}

// The check figure of one row: its position times the sum of its name and rest bytes.
long long row_check(long long position, const unsigned char* name, const unsigned char* rest) {
    long long bytes = 0;
    for (int i = 0; i < kNameBytes; ++i) bytes += name[i];
    for (int i = 0; i < kRestBytes; ++i) bytes += rest[i];
    return position * bytes;
}

// Repeats a read-only task so that a pass of few records is timed over at least ~200 000 rows,
// and keeps the best pass.
double best_of(int records, const std::function<void()>& pass) {
    int passes = std::max(3, 200000 / std::max(records, 1));
    double best = 1e9;
    for (int i = 0; i < passes; ++i) {
        auto start = Clock::now();
        pass();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

constexpr int kAppendRounds = 5;

void engine_append(const std::string& dir, int records, testing::MapFarMemory& far,
                   std::uint16_t record, std::uint16_t name, std::uint16_t amount,
                   FileManager& fm) {
    must(testing::create_dbf(dir + "/BENCH.DBF", {{"NAME", 'C', kNameBytes, 0},
                                                  {"AMOUNT", 'N', kAmountBytes, 2},
                                                  {"REST", 'C', kRestBytes, 0}}),
         "create dbf");
    must(testing::create_ndx(dir + "/BNAME.NDX", KeyType::character, kNameBytes, "NAME"),
         "create ndx");
    must(testing::create_ndx(dir + "/BAMOUNT.NDX", KeyType::numeric, 8, "AMOUNT"), "create ndx");
    must(fm.open_data(0, dir + "/BENCH.DBF") == kFmOk, "open");
    must(fm.open_index(0, dir + "/BNAME.NDX") == kFmOk, "open");
    must(fm.open_index(1, dir + "/BAMOUNT.NDX") == kFmOk, "open");
    fm.set_record_buffer(0, record);
    fm.set_key_buffer(0, name);
    fm.set_key_buffer(1, amount);
    for (int i = 1; i <= records; ++i) {
        char number[kAmountBytes + 1];
        std::snprintf(number, sizeof number, "%10.2f", amount_of(i));
        std::string image = name_of(i) + number + rest_of(i);
        std::memcpy(far.block(record).data(), image.data(), kRecordBytes);
        std::uint16_t rec = 0;
        must(fm.append_record(0, &rec) == kFmOk, "append");
        std::memcpy(far.block(name).data(), image.data(), kNameBytes);
        std::string key = numeric_key(amount_of(i));
        std::memcpy(far.block(amount).data(), key.data(), 8);
        must(fm.index_insert(0, rec) == kFmOk && fm.index_insert(1, rec) == kFmOk, "insert");
    }
    must(fm.commit_data(0) == kFmOk && fm.commit_index(0) == kFmOk && fm.commit_index(1) == kFmOk,
         "commit");
}

Result run_engine(const std::string& dir, int records, const std::vector<int>& probes) {
    Result r;
    testing::MapFarMemory far;
    auto resident = std::make_unique<testing::ResidentArea>();
    FileManager fm(resident->span(), far);
    std::uint16_t record = far.allocate(kRecordBytes), name = far.allocate(kNameBytes),
                  amount = far.allocate(8);
    r.append = 1e9;
    for (int round = 0; round < kAppendRounds; ++round) {
        fm.shutdown();
        for (const char* file : {"/BENCH.DBF", "/BNAME.NDX", "/BAMOUNT.NDX"})
            std::filesystem::remove(dir + file);
        auto start = Clock::now();
        engine_append(dir, records, far, record, name, amount, fm);
        r.append = std::min(r.append, seconds_since(start));
    }

    auto start = Clock::now();
    std::uint16_t rec = 0;
    for (int probe : probes) {
        std::string key = name_of(probe);
        std::memcpy(far.block(name).data(), key.data(), kNameBytes);
        must(fm.index_seek(0, &rec) == kFmOk, "seek");
        r.seeks.value += rec;
    }
    r.seek = seconds_since(start);

    const unsigned char* image = far.block(record).data();
    std::uint16_t deleted = 0;
    r.scan = best_of(records, [&] {
        long long check = 0;
        for (int i = 1; i <= records; ++i) {
            must(fm.read_record(0, static_cast<std::uint16_t>(i), &deleted) == kFmOk, "read");
            check += row_check(i, image, image + kNameBytes + kAmountBytes);
        }
        r.scanned.value = check;
    });
    r.ordered = best_of(records, [&] {
        long long check = 0, position = 0;
        fm.index_first(0);
        while (fm.read_next_by_index(0, 0, &deleted) == kFmOk)
            check += row_check(++position, image, image + kNameBytes + kAmountBytes);
        must(position == records, "ordered scan");
        r.ordered_rows.value = check;
    });
    fm.shutdown();
    return r;
}

using bench::sql;

sqlite3* sqlite_append(const std::string& path, int records) {
    sqlite3* db = nullptr;
    must(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    sql(db, "PRAGMA cache_size=-65536");
    sql(db, "PRAGMA locking_mode=EXCLUSIVE");
    sql(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, rest TEXT)");
    sql(db, "CREATE INDEX t_name ON t(name)");
    sql(db, "CREATE INDEX t_amount ON t(amount)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    sql(db, "BEGIN");
    for (int i = 1; i <= records; ++i) {
        std::string name = name_of(i), rest = rest_of(i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, amount_of(i));
        sqlite3_bind_text(insert, 4, rest.c_str(), -1, SQLITE_TRANSIENT);
        must(sqlite3_step(insert) == SQLITE_DONE, "sqlite insert");
        sqlite3_reset(insert);
    }
    sql(db, "COMMIT");
    sqlite3_finalize(insert);
    return db;
}

Result run_sqlite(const std::string& dir, int records, const std::vector<int>& probes) {
    Result r;
    std::string path = dir + "/bench.sqlite";
    sqlite3* db = nullptr;
    r.append = 1e9;
    for (int round = 0; round < kAppendRounds; ++round) {
        if (db) sqlite3_close(db);
        std::filesystem::remove(path);
        auto start = Clock::now();
        db = sqlite_append(path, records);
        r.append = std::min(r.append, seconds_since(start));
    }

    sqlite3_stmt* seek = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM t WHERE name >= ? ORDER BY name LIMIT 1", -1, &seek,
                       nullptr);
    auto start = Clock::now();
    for (int probe : probes) {
        std::string name = name_of(probe);
        sqlite3_bind_text(seek, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        must(sqlite3_step(seek) == SQLITE_ROW, "seek");
        r.seeks.value += sqlite3_column_int(seek, 0);
        sqlite3_reset(seek);
    }
    r.seek = seconds_since(start);
    sqlite3_finalize(seek);

    for (auto [query, time, check] :
         {std::tuple{"SELECT * FROM t ORDER BY id", &r.scan, &r.scanned},
          std::tuple{"SELECT * FROM t ORDER BY name", &r.ordered, &r.ordered_rows}}) {
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, query, -1, &scan, nullptr);
        *time = best_of(records, [&, figure = check] {
            long long sum = 0, position = 0;
            while (sqlite3_step(scan) == SQLITE_ROW) {
                must(sqlite3_column_bytes(scan, 1) == kNameBytes &&
                         sqlite3_column_bytes(scan, 3) == kRestBytes,
                     "sqlite row");
                sum += row_check(++position, sqlite3_column_text(scan, 1),
                                 sqlite3_column_text(scan, 3));
            }
            sqlite3_reset(scan);
            must(position == records, "sqlite scan");
            figure->value = sum;
        });
        sqlite3_finalize(scan);
    }
    sqlite3_close(db);
    return r;
}

void print_line(const char* task, double engine, double sqlite) {
    std::printf("  %-40s %10.4f %10.4f", task, engine, sqlite);
    if (engine > 0 && sqlite > 0) std::printf(" %8.2f", engine / sqlite);
    std::printf("\n");
}

}  // namespace
}  // namespace qb::engine

int main(int argc, char** argv) {
    using namespace qb::engine;
    std::string base = argc > 1 ? argv[1] : "/tmp";
    std::string dir = base + "/qb_engine_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::string only = argc > 2 ? argv[2] : "";
    std::vector<int> counts;
    for (int i = 3; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000, 65535};
    for (int records : counts) {
        must(records >= 1 && records <= 65535, "record count 1..65535");
        std::mt19937 random(65535);
        std::vector<int> probes(static_cast<std::size_t>(records));
        for (int& probe : probes) probe = 1 + static_cast<int>(random() % records);
        Result engine = only == "sqlite" ? Result{} : run_engine(dir, records, probes);
        Result sqlite = only == "engine" ? Result{} : run_sqlite(dir, records, probes);
        if (only.empty()) {
            must(engine.seeks == sqlite.seeks, "seeks found the same records");
            must(engine.scanned == sqlite.scanned, "record-order scans read the same bytes");
            must(engine.ordered_rows == sqlite.ordered_rows,
                 "index-order scans read the same rows");
        }
        std::printf("%d records of 150 bytes, 2 indexes %16s %10s %8s\n", records, "engine s",
                    "sqlite s", "ratio");
        print_line("append + keep both indexes, commit at end", engine.append, sqlite.append);
        print_line("random seeks in the character index", engine.seek, sqlite.seek);
        print_line("full scan in record order", engine.scan, sqlite.scan);
        print_line("full scan in index order", engine.ordered, sqlite.ordered);
    }
    std::filesystem::remove_all(dir);
    return 0;
}

// ndx_bench: one index on an in-memory disk against SQLite in memory holding the same
// (key, record) pairs as a table WITHOUT ROWID keyed by (key, record), which is the same B-tree.
//   insert  the entries in random key order, one commit at the end (one transaction)
//   seek    as many seeks of random keys (the first entry not below the key)
//   walk    every entry in key order
// Both sides compute the same check figures (the records the seeks found, and the walk's
// records weighted by their position) and the bench stops when they differ.
// Usage: ndx_bench [entries] (default 65 535).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/bench/sqlite_peer.h"
#include "engine/memory_file.h"
#include "engine/ndx_file.h"

namespace {

using namespace qb::engine;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kCharacterKeyLength = 12;
constexpr std::uint32_t kKeyRange = 100000;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void must(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ndx_bench: %s failed\n", what);
        std::exit(1);
    }
}

struct Result {
    double insert = 0, seek = 0, walk = 0;
    long long seeks = 0, walked = 0;
};

// The work: insert keys[i] for record i + 1, then seek every probe, then walk.
struct Work {
    KeyType type;
    std::vector<std::uint32_t> keys, probes;
    // Character keys as the index stores them: blank-padded to the key length, so that both
    // sides compare the same bytes.
    std::string text(std::uint32_t v) const {
        std::string key = "K" + std::to_string(v);
        key.resize(kCharacterKeyLength, ' ');
        return key;
    }
};

Result run_index(const Work& work) {
    Result r;
    auto disk = std::make_shared<MemoryDisk>();
    std::unique_ptr<NdxFile> index;
    IndexInfo info{"KEY", work.type, kCharacterKeyLength, false};
    // Journalled, as the file manager opens indexes: changes wait in memory until the commit,
    // as SQLite's wait for the end of its transaction.
    must(NdxFile::create(std::make_unique<MemoryFile>(disk),
                         std::make_unique<MemoryFile>(std::make_shared<MemoryDisk>()), info, &index)
             .ok(),
         "create");
    auto key = [&](std::uint32_t v) {
        return work.type == KeyType::character ? work.text(v) : numeric_key(v);
    };
    auto start = Clock::now();
    for (std::size_t i = 0; i < work.keys.size(); ++i)
        must(index->insert(key(work.keys[i]), static_cast<std::uint32_t>(i + 1)).ok(), "insert");
    must(index->commit().ok(), "commit");
    r.insert = seconds_since(start);
    start = Clock::now();
    for (std::uint32_t probe : work.probes) {
        std::uint32_t rec = 0;
        Status s = index->seek(key(probe), &rec);
        must(s.ok() || s.code == Code::not_found || s.code == Code::end_of_index, "seek");
        r.seeks += rec;
    }
    r.seek = seconds_since(start);
    start = Clock::now();
    index->first();
    std::uint32_t rec = 0;
    long long position = 0;
    while (index->next(&rec).ok()) r.walked += ++position * rec;
    r.walk = seconds_since(start);
    must(position == static_cast<long long>(work.keys.size()), "walk");
    return r;
}

using bench::sql;

Result run_sqlite(const Work& work) {
    Result r;
    sqlite3* db = nullptr;
    must(sqlite3_open(":memory:", &db) == SQLITE_OK, "sqlite open");
    sql(db, "PRAGMA cache_size=-65536");
    sql(db, work.type == KeyType::character
                ? "CREATE TABLE t (k TEXT, r INTEGER, PRIMARY KEY (k, r)) WITHOUT ROWID"
                : "CREATE TABLE t (k REAL, r INTEGER, PRIMARY KEY (k, r)) WITHOUT ROWID");
    auto bind_key = [&](sqlite3_stmt* statement, std::uint32_t v) {
        if (work.type == KeyType::character) {
            std::string text = work.text(v);
            sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(statement, 1, v);
        }
    };
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
    auto start = Clock::now();
    sql(db, "BEGIN");
    for (std::size_t i = 0; i < work.keys.size(); ++i) {
        bind_key(insert, work.keys[i]);
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(i + 1));
        must(sqlite3_step(insert) == SQLITE_DONE, "sqlite insert");
        sqlite3_reset(insert);
    }
    sql(db, "COMMIT");
    r.insert = seconds_since(start);
    sqlite3_finalize(insert);

    sqlite3_stmt* seek = nullptr;
    sqlite3_prepare_v2(db, "SELECT r FROM t WHERE k >= ? ORDER BY k, r LIMIT 1", -1, &seek,
                       nullptr);
    start = Clock::now();
    for (std::uint32_t probe : work.probes) {
        bind_key(seek, probe);
        if (sqlite3_step(seek) == SQLITE_ROW) r.seeks += sqlite3_column_int64(seek, 0);
        sqlite3_reset(seek);
    }
    r.seek = seconds_since(start);
    sqlite3_finalize(seek);

    sqlite3_stmt* walk = nullptr;
    sqlite3_prepare_v2(db, "SELECT r FROM t ORDER BY k, r", -1, &walk, nullptr);
    start = Clock::now();
    long long position = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) r.walked += ++position * sqlite3_column_int64(walk, 0);
    r.walk = seconds_since(start);
    sqlite3_finalize(walk);
    sqlite3_close(db);
    return r;
}

void report(const char* what, std::size_t count, double ours, double sqlite) {
    std::printf("  %-24s %8zu ops %10.4f s %10.4f s %8.2f\n", what, count, ours, sqlite,
                ours / sqlite);
}

}  // namespace

int main(int argc, char** argv) {
    long n = argc > 1 ? std::atol(argv[1]) : 65535;
    must(n >= 1 && n <= 10000000, "entries 1..10000000");
    for (KeyType type : {KeyType::character, KeyType::numeric}) {
        Work work{type, {}, {}};
        std::mt19937 rng(1);
        for (long i = 0; i < n; ++i) work.keys.push_back(rng() % kKeyRange);
        for (long i = 0; i < n; ++i) work.probes.push_back(rng() % kKeyRange);
        Result ours = run_index(work);
        Result sqlite = run_sqlite(work);
        must(ours.seeks == sqlite.seeks, "seeks found the same records");
        must(ours.walked == sqlite.walked, "walks met the same entries in the same order");
        std::printf("%s keys %25s %12s %8s\n",
                    type == KeyType::character ? "character(12)" : "numeric      ", "index",
                    "sqlite", "ratio");
        std::size_t count = static_cast<std::size_t>(n);
        report("insert (random order)", count, ours.insert, sqlite.insert);
        report("seek", count, ours.seek, sqlite.seek);
        report("next (full walk)", count, ours.walk, sqlite.walk);
    }
    return 0;
}

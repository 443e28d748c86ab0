// What the engine's benchmarks share about their SQLite peer.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace qb::engine::bench {

// Runs a statement that returns no rows; a failure ends the benchmark.
inline void sql(sqlite3* db, const char* text) {
    char* error = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::exit(1);
    }
}

}  // namespace qb::engine::bench

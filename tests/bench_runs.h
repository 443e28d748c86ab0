// What the whole-session benchmarks share: timing runs, running a command without a shell with
// its output into a file, and the sqlite3 table they are measured beside (reading a file whole:
// read_text in tests/session_helper.h).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cassert>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/session_helper.h"

extern char** environ;

namespace qb::testing {

using BenchClock = std::chrono::steady_clock;

inline double seconds_since(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

struct Timing {
    double median = 0, fastest = 0;
};

// `runs` is not empty (asserted in debug builds).
inline Timing summary(std::vector<double> runs) {
    assert(!runs.empty());
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front()};
}

// Types `keys` and runs the session; how long the run took goes into *runs.
inline SessionResult timed_run(Session& session, std::string_view keys, std::vector<double>* runs) {
    session.type(keys);
    const BenchClock::time_point start = BenchClock::now();
    SessionResult result = session.run();
    runs->push_back(seconds_since(start));
    return result;
}

// Runs a command (no shell), its standard output into `out`; the exit status, -1 when it did not
// start or end normally.
inline int run_command(const std::vector<std::string>& words, const std::filesystem::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) return -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The peer the benchmarks are measured beside: the sqlite3 command, run as a whole process.
inline constexpr const char* kSqlite = "/usr/bin/sqlite3";

// Loads table t(g TEXT, x REAL) of the sqlite3 database `database` from the lines "g,x" that
// `write_rows` writes (into rows.csv in `folder`); sqlite3's output goes to load.txt there.  False
// when sqlite3 could not load them.
inline bool load_sqlite_rows(const std::filesystem::path& folder,
                             const std::filesystem::path& database,
                             const std::function<void(std::ostream&)>& write_rows) {
    const std::filesystem::path rows_csv = folder / "rows.csv";
    {
        std::ofstream rows(rows_csv);
        write_rows(rows);
    }
    return run_command({kSqlite, database.string(), "CREATE TABLE t(g TEXT, x REAL)", ".mode csv",
                        ".import " + rows_csv.string() + " t"},
                       folder / "load.txt") == 0;
}

// The sqlite3 command at its best settings for a database of about `data_bytes`: a page cache as
// large as the whole database and exclusive locking, whose answer is kept out of the output.
// The command's own options and arguments follow.
inline std::vector<std::string> sqlite_at_its_best(std::uintmax_t data_bytes) {
    const std::uintmax_t cache_kib = data_bytes / 1024 + 1024;
    return {kSqlite,
            "-cmd",
            "PRAGMA cache_size=-" + std::to_string(cache_kib),
            "-cmd",
            ".output /dev/null",
            "-cmd",
            "PRAGMA locking_mode=EXCLUSIVE",
            "-cmd",
            ".output stdout"};
}

// Runs `query` on the sqlite3 database `database` at sqlite3's best settings (above), `options`
// before the database name, its output into `out`; how long the run took goes into *runs.  The
// exit status as run_command.
inline int timed_sqlite_query(const std::filesystem::path& database, const std::string& query,
                              const std::vector<std::string>& options,
                              const std::filesystem::path& out, std::vector<double>* runs) {
    std::vector<std::string> words = sqlite_at_its_best(std::filesystem::file_size(database));
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(database.string());
    words.push_back(query);
    const BenchClock::time_point start = BenchClock::now();
    const int status = run_command(words, out);
    runs->push_back(seconds_since(start));
    return status;
}

}  // namespace qb::testing

// What the whole-session benchmarks share: timing runs, running a command without a shell with
// its output into a file, and the sqlite3 table they are measured beside (reading a file whole:
// read_text in tests/session_helper.h).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Copies one file in large sequential pieces (the page cache then holds it in large folios, as it
// holds a program that was installed or read from disk).  False when it cannot be copied.
inline bool copy_in_large_pieces(const std::filesystem::path& from,
                                 const std::filesystem::path& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    bool ok = out >= 0;
    std::vector<char> piece(1 << 20);
    while (ok) {
        const ssize_t got = read(in, piece.data(), piece.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = write(out, piece.data(), static_cast<std::size_t>(got)) == got;
    }
    close(in);
    if (out >= 0 && close(out) != 0) ok = false;
    return ok;
}

// The launcher and the program files copied into `folder` as an install would place them
// (folder/launcher/quillbase, folder/programs/...), so that a session is timed as users run it
// and as sqlite3, an installed program, is timed.  A program just written by the linker (in small
// pieces, out of order) sits in the page cache in 4 KiB pages, and every start maps it page by
// page: about 0.3 ms more for a session of two processes on the machine these benchmarks were
// written on.  The copied launcher's path, or empty when the copy failed.
inline std::filesystem::path install_session(const std::filesystem::path& launcher,
                                             const std::filesystem::path& programs,
                                             const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::create_directories(folder / "launcher", failure);
    fs::create_directories(folder / "programs", failure);
    const fs::path installed = folder / "launcher" / launcher.filename();
    if (failure || !copy_in_large_pieces(launcher, installed)) return {};
    for (const fs::directory_entry& entry : fs::directory_iterator(programs, failure)) {
        if (!entry.is_regular_file() ||
            !copy_in_large_pieces(entry.path(), folder / "programs" / entry.path().filename()))
            return {};
    }
    return failure ? fs::path() : installed;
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

// A whole search session against sqlite3 as a whole process.  Over 65 535 records (the same rows
// in BIG.DBF and in a SQLite file), one run of ours is `quillbase` from its start through the
// search menu, a one-time search, the run and the main menu showing the list, then Quit; one run of
// sqlite3 is `sqlite3 FILE "SELECT count(*) FROM t WHERE ..."`.  Both are timed alternately, the
// median of the runs printed, and the median of the rounds' ratios (ours over sqlite3 in each
// round). Two searches: an equation and a table of three rows.  Ours runs from an installed copy of
// the programs, as sqlite3 does; the build folder's own files are timed beside it ("as built").
//
//   build/bench/search_session_bench [runs]      (default 11)
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/file_io.h"
#include "tests/bench_runs.h"

namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;

// The largest number two unsigned bytes can hold, so the count list_count reads still fits when
// every record matches.
constexpr int kRecords = 65535;

// One record before it is written. write_dbf and write_sqlite take the same vector, so a
// difference in the counts cannot come from different data.
struct Row {
    std::string name, city, state;
    double balance;
    std::string since;  // YYYYMMDD
    bool active;
};

// The fixed seed gives the same rows at each run of one build, so the counts found can be compared
// from run to run.
std::vector<Row> make_rows() {
    static const char* kCities[] = {"Springfield", "Tucson", "Boise", "Helena", "Austin",
                                    "Dallas",      "Reno",   "Salem", "Fresno", "West Springs"};
    static const char* kStates[] = {"IL", "AZ", "ID", "MT", "TX", "TX", "NV", "OR", "CA", "CO"};
    static const char* kNames[] = {"Smith", "Jones",  "Brown", "Miller",
                                   "Davis", "Garcia", "Wilson"};
    std::mt19937 random(20261224);
    std::vector<Row> rows;
    for (int i = 0; i < kRecords; ++i) {
        const int c = static_cast<int>(random() % 10);
        Row r;
        r.name = std::string(kNames[random() % 7]) + " " + std::to_string(random() % 1000);
        r.city = kCities[c];
        // The state is that of the city or of the next entry, so a search on state is not just a
        // search on city. The last remainder wraps the end: c = 9 plus 1 gives entry 0, IL.
        r.state = kStates[(c + random() % 2) % 10];
        // Whole cents from 0.00 to 9999.99; 123456 becomes 1234.56.
        r.balance = static_cast<double>(random() % 1000000) / 100.0;
        char date[9];
        // Days stop at 28 so that the date exists in every month. Eight digits and the closing
        // null fill the nine bytes exactly.
        std::snprintf(date, sizeof date, "%04d%02d%02d", 1980 + static_cast<int>(random() % 40),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        r.since = date;
        r.active = random() % 3 != 0;
        rows.push_back(r);
    }
    return rows;
}

// Fills with blanks to the fixed width of a DBF field. A longer text would be cut, but the longest
// name here (Garcia 999) has 10 of 20 characters and the longest city 12 of 15.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Writes the rows through the engine's own DBF code. The open file is handed over to the DbfFile,
// and the first step that fails ends the work with false.
bool write_dbf(const fs::path& path, const std::vector<Row>& rows) {
    std::unique_ptr<qb::engine::File> file;
    if (!qb::engine::open_posix_file(path.string(), true, true, &file).ok()) return false;
    const std::vector<qb::engine::DbfField> fields = {
        {"NAME", 'C', 20, 0, 0},    {"CITY", 'C', 15, 0, 0}, {"STATE", 'C', 2, 0, 0},
        {"BALANCE", 'N', 10, 2, 0}, {"SINCE", 'D', 8, 0, 0}, {"ACTIVE", 'L', 1, 0, 0}};
    std::unique_ptr<qb::engine::DbfFile> dbf;
    if (!qb::engine::DbfFile::create(std::move(file), fields, &dbf).ok()) return false;
    for (const Row& r : rows) {
        char balance[16];
        std::snprintf(balance, sizeof balance, "%10.2f", r.balance);
        // The fields follow each other without separators, in the order and widths of the list
        // above: 20 + 15 + 2 + 10 + 8 + 1 = 56 bytes. State, balance and date already have their
        // full width; a balance of 1234.56 is three blanks and seven characters. A change to one
        // list needs the same change in the other.
        const std::string image = padded(r.name, 20) + padded(r.city, 15) + r.state + balance +
                                  r.since + (r.active ? "T" : "F");
        std::uint32_t rec = 0;
        if (!dbf->append_record({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()},
                                &rec)
                 .ok()) {
            return false;
        }
    }
    return dbf->sync().ok();
}

bool write_sqlite(const fs::path& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    // BEGIN stays open until the COMMIT below, so all the inserts form one transaction. Without it
    // SQLite would commit each row by itself, which is far slower.
    sqlite3_exec(
        db,
        "CREATE TABLE t (name TEXT, city TEXT, state TEXT, balance REAL, since TEXT, active "
        "INTEGER); BEGIN;",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (const Row& r : rows) {
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it take its own copy of the
        // text.
        sqlite3_bind_text(insert, 1, r.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, r.city.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, r.state.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, r.balance);
        sqlite3_bind_text(insert, 5, r.since.c_str(), -1, SQLITE_TRANSIENT);
        // Stored as 1 or 0, so that the bare word active works as a condition in the WHERE texts.
        sqlite3_bind_int(insert, 6, r.active ? 1 : 0);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound for the
        // next row.
        sqlite3_reset(insert);
    }
    // The statement has to go before the connection, since sqlite3_close refuses to close while
    // one is left.
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The CPU time (user and system) of the children that have ended so far, in ms.
double children_cpu_ms() {
    // The figure is a running total that only grows, so a caller reads it before and after a
    // command and takes the difference. 2 s and 500000 µs give 2500 ms.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Takes the number of records found from the first two bytes of the list, low byte first: 34 12 in
// hex is 0x1234, or 4660. Fewer than two bytes count as 0. The casts keep bytes above 127 from
// turning negative.
unsigned list_count(const fs::path& data) {
    const std::string bytes = read_text(data / "BIG.SLT");
    if (bytes.size() < 2) return 0;
    return static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
}

// One search in two notations. The keys and the SQL condition must select the same records, or the
// case is reported as a mismatch.
struct Case {
    const char* what;
    const char* keys;  // after the main menu
    const char* where;
};

}  // namespace

int main(int argc, char** argv) {
    // An argument that is no number gives 0 from atoi and is raised to 1, so there is at least one
    // round to take medians of.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qb_search_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path root = pattern;
    const fs::path data = root / "data", home = root / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    const std::vector<Row> rows = make_rows();
    if (!write_dbf(data / "BIG.DBF", rows) || !write_sqlite(root / "big.sqlite", rows)) {
        std::fprintf(stderr, "cannot write the data files\n");
        return 1;
    }
    // The first case finds nothing on both sides and shows the cost of starting and quitting
    // alone. In the table case the first two rows are joined by "and" and the third by "or", hence
    // the brackets in the SQL; upper() lets SPRING match both Springfield and West Springs.
    const Case cases[] = {
        {"no search (start, Quit)", "Q", "0"},
        {"equation", "SOEBALANCE>5000.AND.STATE='TX'.AND.ACTIVE<F10><F10><Enter>Q",
         "balance > 5000 AND state = 'TX' AND active"},
        {"table of three rows",
         "SOTstate<Enter><Enter>tx<Enter>and<Enter>balance<Enter>><Enter>5000<Enter>or<Enter>"
         "city<Enter>*a<Enter>spring<F10><F10><Enter>Q",
         "(state = 'TX' AND balance > 5000) OR upper(city) LIKE '%SPRING%'"},
    };
    const fs::path installed =
        qb::testing::install_session(QB_LAUNCHER_PATH, QB_PROGRAM_DIR, root / "install");
    if (installed.empty()) {
        std::fprintf(stderr, "cannot copy the programs\n");
        return 1;
    }
    bool all_match = true;
    std::printf(
        "%d records, %d runs each, alternating; medians of the whole process: wall time, and the "
        "CPU time of every process it started.  Ours runs as installed (copies of the programs, "
        "tests/bench_runs.h install_session); \"as built\" runs the build folder's files\n",
        kRecords, runs);
    for (const Case& c : cases) {
        const fs::path keys = root / "keys.txt";
        // The temporary stream is closed at the end of this statement, so the keys are completely
        // written before a session reads them.
        std::ofstream(keys) << c.keys;
        // Both sessions share the data folder and the keys; they differ in launcher, program
        // folder and home.
        const auto session = [&](const std::string& launcher, const std::string& programs,
                                 const fs::path& program_home) {
            return std::vector<std::string>{launcher,        "--headless",
                                            "--data",        data.string(),
                                            "--home",        program_home.string(),
                                            "--program-dir", programs,
                                            "--db",          "BIG",
                                            "--keys",        keys.string(),
                                            "--time",        "2026-01-15 10:30:00"};
        };
        const std::vector<std::string> ours =
            session(installed.string(), (root / "install" / "programs").string(), home);
        const std::vector<std::string> as_built =
            session(QB_LAUNCHER_PATH, QB_PROGRAM_DIR, root / "home-as-built");
        std::vector<double> our_wall, their_wall, our_cpu, their_cpu, built_wall;
        // Removes the list of the case before, which would otherwise be counted as this one's if
        // no new list were written.
        fs::remove(data / "BIG.SLT");
        for (int i = 0; i < runs; ++i) {
            double cpu = children_cpu_ms();
            qb::testing::BenchClock::time_point start = qb::testing::BenchClock::now();
            if (qb::testing::run_command(ours, root / "ours.out") != 0) {
                std::fprintf(stderr, "the session ended with an error\n");
                return 1;
            }
            our_wall.push_back(qb::testing::seconds_since(start) * 1e3);
            our_cpu.push_back(children_cpu_ms() - cpu);
            start = qb::testing::BenchClock::now();
            if (qb::testing::run_command(as_built, root / "ours.out") != 0) {
                std::fprintf(stderr, "the session (as built) ended with an error\n");
                return 1;
            }
            built_wall.push_back(qb::testing::seconds_since(start) * 1e3);
            // Read afresh, because the as-built session has added its own CPU time to the total
            // since the last reading.
            cpu = children_cpu_ms();
            std::vector<double> seconds;
            if (qb::testing::timed_sqlite_query(
                    root / "big.sqlite", std::string("SELECT count(*) FROM t WHERE ") + c.where, {},
                    root / "theirs.out", &seconds) != 0) {
                std::fprintf(stderr, "sqlite3 ended with an error\n");
                return 1;
            }
            their_wall.push_back(seconds.back() * 1e3);
            their_cpu.push_back(children_cpu_ms() - cpu);
        }
        // Read once, after the rounds. Both sessions work in the same data folder, so this is the
        // list left by whichever wrote it last.
        const unsigned found = list_count(data);
        const unsigned counted =
            static_cast<unsigned>(std::atoi(read_text(root / "theirs.out").c_str()));
        // A mismatch does not stop the run: the other cases are still timed, and the exit status
        // becomes 1 at the end.
        if (found != counted) all_match = false;
        // Each round's two sides ran one right after the other: the median of their ratios is
        // the figure that the machine's changes of speed during the run move least.
        std::vector<double> ratios;
        // Above 1 ours was slower. This is not the ratio of the two medians: ours 10, 30, 40
        // against 10, 20, 10 gives ratios 1, 1.5 and 4, so 1.5, while the medians 30 and 10 would
        // give 3.
        for (std::size_t i = 0; i < our_wall.size(); ++i)
            ratios.push_back(our_wall[i] / their_wall[i]);
        std::printf(
            "%-24s ours %6.1f ms (CPU %5.1f, as built %5.1f)   sqlite3 %6.1f ms (CPU %5.1f)   "
            "ratio %.2f   found %u, sqlite3 %u%s\n",
            c.what, qb::testing::summary(our_wall).median, qb::testing::summary(our_cpu).median,
            qb::testing::summary(built_wall).median, qb::testing::summary(their_wall).median,
            qb::testing::summary(their_cpu).median, qb::testing::summary(ratios).median, found,
            counted, found == counted ? "" : "  MISMATCH");
    }
    // Setting the variable to anything, even to an empty text, keeps the folder.
    if (std::getenv("QB_KEEP_BENCH") == nullptr)
        fs::remove_all(root);
    else
        std::printf("kept %s\n", root.c_str());
    return all_match ? 0 : 1;
}

// Benchmark: 65 535 mailing labels, 3 across, printed to a file as a whole headless session: the
// launcher, QXMAIN, P M, the letter, the range, the destination, the run over every record in
// name order, and back to the main menu to quit.  Beside it, the sqlite3 command grouping the
// same customers (SELECT g, count(*), sum(x), avg(x) ... GROUP BY g) as a whole process, and a
// session that only starts and quits.  Prints the median and fastest of several runs of each.
// The labels printed for each state are counted against sqlite3's count(*) of its group: the
// benchmark exits 1 when they differ.  Goal: the labels under 0.5 s.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "demo/demo_database.h"
#include "tests/bench_runs.h"
#include "tests/session_helper.h"

namespace {

namespace fs = std::filesystem;
using qb::testing::kSqlite;
using qb::testing::read_text;
using qb::testing::summary;
using qb::testing::Timing;
constexpr int kRuns = 7;
constexpr int kRecords = 65535;

struct Customer {
    std::string last, first, company, address, city, state, zip, balance;
};

// Deterministic customers: every seventh without a company (the address closes up).
std::vector<Customer> customers() {
    const char* lasts[] = {"Adams",  "Baker",  "Clark", "Davis", "Evans", "Foster",
                           "Garcia", "Hughes", "Irwin", "Jones", "King",  "Lopez",
                           "Miller", "Nolan",  "Owens", "Parker"};
    const char* firsts[] = {"Ann", "Bob", "Cara", "Dan", "Eve", "Finn", "Gus", "Hana", "Ivo", "Jo"};
    const char* cities[] = {"Springfield", "Dover", "Austin", "Boise", "Salem", "Helena", "Albany"};
    const char* states[] = {"IL", "DE", "TX", "ID", "OR", "MT", "NY"};
    std::vector<Customer> list;
    unsigned seed = 12345;
    for (int i = 0; i < kRecords; ++i) {
        seed = seed * 1103515245u + 12345u;
        int city = static_cast<int>(seed >> 16) % 7;
        Customer c;
        c.last = std::string(lasts[(seed >> 8) % 16]) + std::to_string(i % 997);
        c.first = firsts[i % 10];
        c.company = i % 7 == 0 ? "" : "Company " + std::to_string(i % 5003);
        c.address = std::to_string(1 + i % 9000) + " Main St";
        c.city = cities[city];
        c.state = states[city];
        c.zip = std::to_string(10000 + (seed >> 4) % 89999);
        c.balance = std::to_string(static_cast<int>((seed >> 3) % 1000000) - 500000) + ".25";
        list.push_back(c);
    }
    return list;
}

// Three across, four lines, one copy, continuous stock: the demo's address label.
constexpr const char* kLabels =
    "Benchmark labels, 3 across\r\n7,32,4,3,2,1,1,0,1\r\n0\r\n"
    "1,1,3,3,12,0\r\nW\r\nFIRSTNAME\r\n1,14,2,0,15,0\r\nW\r\nLASTNAME\r\n"
    "2,1,4,0,28,0\r\n\r\nCOMPANY\r\n3,1,5,0,25,0\r\n\r\nADDRESS\r\n"
    "4,1,6,3,15,0\r\nW\r\nCITY\r\n4,18,7,3,2,0\r\nC\r\nSTATE\r\n4,22,8,0,10,0\r\n\r\nZIP\r\n"
    "!\r\n!\r\n!\r\n0,\r\n";

}  // namespace

int main() {
    qb::testing::Session labels;
    const std::vector<Customer> list = customers();
    std::ostringstream csv;
    csv << "CUSTNO,LASTNAME,FIRSTNAME,COMPANY,ADDRESS,CITY,STATE,ZIP,PHONE,SINCE,BALANCE,ACTIVE,"
           "NOTES\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Customer& c = list[i];
        csv << i + 1 << ',' << c.last << ',' << c.first << ',' << c.company << ',' << c.address
            << ',' << c.city << ',' << c.state << ',' << c.zip << ",,," << c.balance << ",T,\n";
    }
    std::string error = qb::demo::write_demo_database(csv.str(), labels.data_dir().string());
    if (!error.empty()) {
        std::fprintf(stderr, "label_bench: %s\n", error.c_str());
        return 1;
    }
    labels.write_file("CUSTOMER.LBA", kLabels);
    labels.option("--db").option("CUSTOMER");

    const fs::path folder = labels.root();
    const fs::path database = folder / "bench.sqlite";
    if (!qb::testing::load_sqlite_rows(folder, database, [&](std::ostream& rows) {
            for (const Customer& c : list) rows << c.state << ',' << c.balance << '\n';
        })) {
        std::fprintf(stderr, "label_bench: %s could not load the rows\n", kSqlite);
        return 1;
    }
    const std::string query = "SELECT g, count(*), sum(x), avg(x) FROM t GROUP BY g";

    std::vector<double> label_runs, sqlite_runs, empty_runs;
    for (int run = 0; run < kRuns; ++run) {
        fs::remove(labels.data_dir() / "QX.LST");
        const qb::testing::SessionResult result =
            qb::testing::timed_run(labels, "PMA<F10>F<F10>Q", &label_runs);
        if (result.exit_code != 0) {
            std::fprintf(stderr, "label_bench: the session ended with %d\n%s\n", result.exit_code,
                         result.screen_text().c_str());
            return 1;
        }
        qb::testing::timed_run(labels, "Q", &empty_runs);
        if (qb::testing::timed_sqlite_query(database, query, {}, folder / "sqlite.txt",
                                            &sqlite_runs) != 0) {
            std::fprintf(stderr, "label_bench: sqlite3 failed\n");
            return 1;
        }
    }
    // Every label shows its customer's ZIP once: count them in the printed file.
    const std::string all = read_text(labels.data_dir() / "QX.LST");
    std::unordered_multiset<std::string> words;
    std::istringstream in(all);
    for (std::string word; in >> word;) words.insert(word);
    std::size_t zips = 0;
    for (const Customer& c : list) zips += words.count(c.zip) > 0 ? 1 : 0;
    const Timing l = summary(label_runs), q = summary(sqlite_runs), e = summary(empty_runs);
    std::printf("label_bench: %d labels 3 across (%zu bytes printed), %d runs each\n", kRecords,
                all.size(), kRuns);
    std::printf("  QXLABELP session (P M, to a file)   median %.3f s  fastest %.3f s\n", l.median,
                l.fastest);
    std::printf("  sqlite3 GROUP BY, whole process     median %.3f s  fastest %.3f s\n", q.median,
                q.fastest);
    std::printf("  a session that only starts and quits: median %.3f s\n", e.median);
    std::printf("  every customer's ZIP printed: %s\n", zips == list.size() ? "yes" : "NO");
    // Labels per state (each label shows its state once, as a word of its own, "IL" or "IL,")
    // against sqlite3's groups ("IL|9363|...").
    std::map<std::string, std::size_t> printed, grouped;
    for (const Customer& c : list) printed[c.state] = 0;
    for (std::string word : words) {
        if (!word.empty() && word.back() == ',') word.pop_back();
        if (auto at = printed.find(word); at != printed.end()) ++at->second;
    }
    std::istringstream groups(read_text(folder / "sqlite.txt"));
    for (std::string line; std::getline(groups, line);) {
        const std::size_t bar = line.find('|'), next = line.find('|', bar + 1);
        if (bar == std::string::npos || next == std::string::npos) continue;
        grouped[line.substr(0, bar)] = std::stoul(line.substr(bar + 1, next - bar - 1));
    }
    std::printf("  labels per state against sqlite3's count(*):");
    for (const auto& [state, count] : printed)
        std::printf(" %s %zu/%zu", state.c_str(), count, grouped[state]);
    std::printf("\n");
    if (printed != grouped) {
        std::fprintf(stderr, "label_bench: the labels per state differ from sqlite3's counts\n");
        return 1;
    }
    return zips == list.size() ? 0 : 1;
}

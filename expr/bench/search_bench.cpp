// How long one record's test takes in a search run: the formula
//     UPPER(LAST)='SMITH' .AND. ZIP>='5' .AND. DATE()-ENTERED<365
// is compiled once and evaluated over 65 535 records held in memory.  Beside it, SQLite runs the
// same predicate over the same rows in an in-memory table.  Prints nanoseconds per record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "expr/compiler.h"
#include "expr/dates.h"
#include "expr/evaluator.h"

#ifdef QB_WITH_SQLITE
#include <sqlite3.h>
#endif

namespace {

// This is the largest value a std::uint16_t holds, and RowsEnvironment returns record numbers and
// the count in that type, so a higher number would wrap.
constexpr int kRecords = 65535;
constexpr int kRounds = 5;

struct Row {
    std::string last, zip, entered;  // entered as YYYYMMDD
};

qb::FieldDef field(std::string_view name, char type, int width) {
    qb::FieldDef f;
    f.name.assign(name);
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    return f;
}

// Presents the rows to the evaluator as a database with one current record, chosen by go_to. It
// keeps references to the fields and rows, so both must outlive it.
class RowsEnvironment : public qb::expr::FormulaEnvironment {
  public:
    RowsEnvironment(const std::vector<qb::FieldDef>& fields, const std::vector<Row>& rows,
                    qb::expr::ClockReading today)
        : fields_(fields), rows_(rows), today_(today) {}
    // Records count from 1, so `record` must lie between 1 and the number of rows.
    void go_to(int record) { current_ = record; }

    int field_count() const override { return static_cast<int>(fields_.size()); }
    const qb::FieldDef& field(int n) const override { return fields_[n - 1]; }
    // The numbering follows the order of the fields in main: 1 is LAST, 2 is ZIP, anything else
    // ENTERED. The result is a view into the row, so no text is copied while the clock runs.
    std::string_view field_text(int n) const override {
        const Row& row = rows_[current_ - 1];
        return n == 1 ? row.last : n == 2 ? row.zip : row.entered;
    }
    std::uint16_t record_number() const override { return static_cast<std::uint16_t>(current_); }
    std::uint16_t record_count() const override { return kRecords; }
    std::uint16_t record_size() const override { return 34; }
    std::string_view database_name() const override { return "BENCH"; }
    bool deleted() const override { return false; }
    // The date is read once before the run, so each record is tested against the same day.
    qb::expr::ClockReading now() const override { return today_; }

  private:
    const std::vector<qb::FieldDef>& fields_;
    const std::vector<Row>& rows_;
    qb::expr::ClockReading today_;
    int current_ = 1;
};

qb::expr::ClockReading today() {
    std::time_t t = std::time(nullptr);
    std::tm local = *std::localtime(&t);
    // std::tm counts years from 1900 and months from 0, hence the two corrections; the time of day
    // is left at zero.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
}

// The fixed seed repeats the same draws on each run, and entry dates are set back 0 to 999 days
// from today, so the count hardly depends on when it runs. Three of the seven names begin with
// SMITH in capitals, 5 in 9 zips start with 5 or more, and 365 in 1000 dates are recent enough:
// about 5,700 rows should match.
std::vector<Row> make_rows(double today_day) {
    const char* names[] = {"Smith", "SMITH", "smithson", "Jones", "Brown", "Smyth", "Taylor"};
    std::mt19937 random(42);
    std::vector<Row> rows(kRecords);
    for (Row& row : rows) {
        row.last = names[random() % 7];
        // Pads the name with spaces to the width that main declares for LAST.
        row.last.resize(20, ' ');
        row.zip = std::to_string(10000 + random() % 90000);
        auto text = qb::expr::date_text(today_day - static_cast<double>(random() % 1000));
        row.entered.assign(text.data(), text.size());
    }
    return rows;
}

// Takes the fastest of kRounds runs, which leaves out rounds slowed by other work on the machine.
// The time is divided by kRecords, so `body` must go through the whole set once per call.
template <typename Body>
double best_ns_per_record(Body body) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        body();
        std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / kRecords);
    }
    return best;
}

#ifdef QB_WITH_SQLITE
// SQLite's julianday needs the dashed form: 20240229 becomes 2024-02-29. The text must have its
// eight digits.
std::string iso_date(const std::string& yyyymmdd) {
    return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

void run_sqlite(const std::vector<Row>& rows, int expected) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(last TEXT, zip TEXT, entered TEXT)", nullptr, nullptr,
                 nullptr);
    // One transaction around the inserts spares SQLite a commit for each row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?)", -1, &insert, nullptr);
    for (const Row& row : rows) {
        std::string iso = iso_date(row.entered);
        sqlite3_bind_text(insert, 1, row.last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, row.zip.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite take its own copy; `iso` is gone at the end of each turn
        // of the loop.
        sqlite3_bind_text(insert, 3, iso.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The formula compares a text with a shorter one by its first characters: substr says so.
    sqlite3_stmt* query = nullptr;
    // date() drops the time of day, so the difference is in whole days as in the formula.
    // Preparing happens outside the timed part, just as compiling the formula does.
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM t WHERE substr(upper(last),1,5)='SMITH' AND "
                       "zip>='5' AND julianday(date('now','localtime'))-julianday(entered)<365",
                       -1, &query, nullptr);
    int found = 0;
    double ns = best_ns_per_record([&] {
        // Without the reset a later round would not start the count from the beginning.
        sqlite3_reset(query);
        sqlite3_step(query);
        found = sqlite3_column_int(query, 0);
    });
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::printf("sqlite:    %7.1f ns per record, %d found%s\n", ns, found,
                found == expected ? "" : "  (DIFFERENT COUNT)");
}
#endif

}  // namespace

int main() {
    qb::expr::ClockReading now = today();
    // field_text answers by position, so this order and its numbering must change together.
    std::vector<qb::FieldDef> fields = {field("LAST", 'C', 20), field("ZIP", 'C', 5),
                                        field("ENTERED", 'D', 8)};
    std::vector<Row> rows = make_rows(qb::expr::day_number(now.year, now.month, now.day));
    qb::expr::CompiledFormula formula = qb::expr::compile_formula(
        "UPPER(LAST)='SMITH' .AND. ZIP>='5' .AND. DATE()-ENTERED<365", fields);
    if (formula.error != 0) {
        std::printf("compile error %d\n", formula.error);
        return 1;
    }
    RowsEnvironment env(fields, rows, now);
    qb::expr::EvalResult result;
    int found = 0;
    double ns = best_ns_per_record([&] {
        // Cleared in each round; otherwise the count would add up over all the rounds.
        found = 0;
        for (int record = 1; record <= kRecords; ++record) {
            env.go_to(record);
            qb::expr::evaluate_formula(formula.code, env, result);
            // A record counts when its evaluation gave no error and a non-zero number; the truth
            // value adds 1 or 0.
            found += result.error == 0 && result.number != 0;
        }
    });
    std::printf("formula:   %7.1f ns per record, %d found (%zu code bytes)\n", ns, found,
                formula.code.size());
#ifdef QB_WITH_SQLITE
    run_sqlite(rows, found);
#else
    std::printf("sqlite:    not built (libsqlite3 not found)\n");
#endif
    return 0;
}

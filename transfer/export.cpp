/*
 * Copies the live records of a source database into CSV text, a table of an SQLite file or a dBASE
 * data file. Each writer sets up its output, then hands a lambda to RecordWalk, which reads the
 * records in turn and passes their fields as text. Walk and lambda share one TransferResult: the
 * walk counts records and unreadable memos, and the CSV and SQLite lambdas replace it when a write
 * fails. Output is committed only after the walk has reached its end; an earlier return leaves it
 * uncommitted.
 */
#include "transfer/export.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/dbf_format.h"
#include "transfer/csv.h"
#include "transfer/field_values.h"
#include "transfer/new_database.h"
#include "transfer/output_file.h"
#include "transfer/sqlite_names.h"

namespace qb::transfer {
namespace {

using codepage::CodePage;
using Outcome = TransferResult::Outcome;

constexpr std::size_t kFlushBytes = 1 << 20;

TransferResult failed(std::string message) {
    TransferResult r;
    r.outcome = Outcome::failed;
    r.message = std::move(message);
    return r;
}

// Keeps only the record count; the tallies of unreadable memos and lost characters start again at
// 0.
TransferResult stopped(std::uint32_t records) {
    TransferResult r;
    r.outcome = Outcome::stopped;
    r.records = records;
    return r;
}

// Walks the live records: fills values[i] with field i's outside text in the source's code page
// (memos whole) and calls `each`; stops when `each` or the progress says so.
class RecordWalk {
  public:
    RecordWalk(SourceDatabase& source, const Progress& progress, TransferResult* result,
               const std::vector<std::uint32_t>& records)
        : source_(source), progress_(progress), result_(result), records_(records) {}

    // `each` returns 0 or an errno-like failure code that ends the walk.  Returns false when the
    // walk did not reach the end (stopped, failed, unreadable record: *result says which).
    template <typename Each>
    bool run(Each&& each) {
        const auto& fields = source_.fields();
        // One string per field, reused for each record: `each` must copy what it needs beyond its
        // own call.
        std::vector<std::string> values(fields.size());
        std::string image;
        const auto total =
            records_.empty() ? source_.record_count() : static_cast<std::uint32_t>(records_.size());
        for (std::uint32_t n = 1; n <= total; ++n) {
            // An empty list means the whole file, records 1 to total. A list {7, 3} gives total 2
            // and reads record 7, then 3; a number listed twice is read twice.
            const std::uint32_t rec = records_.empty() ? n : records_[n - 1];
            // An empty Progress is skipped. n - 1 counts the positions already passed, deleted
            // records included, so it can run ahead of result_->records.
            if (progress_ && !progress_(n - 1, total)) {
                *result_ = stopped(result_->records);
                return false;
            }
            bool deleted = false;
            if (!source_.read(rec, &image, &deleted)) {
                *result_ = failed("Record " + std::to_string(rec) + " cannot be read");
                return false;
            }
            if (deleted) continue;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const engine::DbfField& f = fields[i];
                const std::string_view stored(image.data() + f.offset, f.width);
                if (f.type == 'M') {
                    if (!source_.memo(stored, &values[i])) ++result_->unreadable;
                } else {
                    values[i] = outside_text(f, stored);
                }
            }
            // True from `each` means go on. After false the record stays uncounted and *result_ is
            // left as it is, so the caller must supply the reason for the failure.
            if (!each(values)) return false;
            ++result_->records;
        }
        if (progress_) progress_(total, total);
        return true;
    }

  private:
    SourceDatabase& source_;
    const Progress& progress_;
    TransferResult* result_;
    const std::vector<std::uint32_t>& records_;
};

TransferResult export_csv(SourceDatabase& source, const std::string& target,
                          const std::string& shown_name, const ExportOptions& options,
                          const Progress& progress) {
    OutputFile out;
    int error = out.create(target);
    if (error != 0) return failed(output_error_text(error, shown_name));
    const CodePage from = source.code_page();
    const CodePage to = options.code_page;
    TransferResult result;
    std::string buffer;
    std::vector<std::string> row;
    for (const engine::DbfField& f : source.fields()) row.push_back(f.name);
    append_csv_record(&buffer, row, options.separator);
    RecordWalk walk(source, progress, &result, options.records);
    const bool complete = walk.run([&](const std::vector<std::string>& values) {
        row.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            codepage::convert(values[i], from, to, &row[i], &result.lost_characters);
        append_csv_record(&buffer, row, options.separator);
        // Writing in blocks bounds memory use: the buffer grows past the limit by at most the
        // record that crossed it.
        if (buffer.size() >= kFlushBytes) {
            error = out.write(buffer);
            buffer.clear();
            if (error != 0) {
                result = failed(output_error_text(error, shown_name));
                return false;
            }
        }
        return true;
    });
    if (!complete) return result;
    // Writes what stayed below the flush limit; with no live records that is just the heading row.
    error = out.write(buffer);
    if (error == 0) error = out.commit();
    if (error != 0) return failed(output_error_text(error, shown_name));
    return result;
}

// Lets early returns close the connection. In export_sqlite the statement is declared after db and
// so destroyed before it, as sqlite3_close refuses to close while a statement is open.
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Sqlite = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string sqlite_type(const engine::DbfField& f) {
    if (f.type == 'N') return f.decimals == 0 ? "INTEGER" : "REAL";
    if (f.type == 'L') return "INTEGER";
    return "TEXT";
}

// Copies an existing target into the temporary file, so that its other tables stay.
int copy_existing(const std::string& target, OutputFile* out) {
    std::ifstream in(target, std::ios::binary);
    // No target yet: the temporary file stays empty, which SQLite opens as a new database.
    if (!in) return 0;
    std::vector<char> chunk(kFlushBytes);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually falls short and sets the stream's fail state, yet gcount still
        // tells how many bytes arrived. A 2.5 MiB file comes as 1, 1 and 0.5 MiB; after an exact
        // multiple the extra read gives 0 and ends the loop.
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        const int error = out->write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        if (error != 0) return error;
    }
    return 0;
}

bool sqlite_full(int code) {
    return code == SQLITE_FULL;
}

// Works on the temporary copy in a fixed order: copy the old file, replace the table, insert in
// one transaction, COMMIT, close, then out.commit puts the file in place.
TransferResult export_sqlite(SourceDatabase& source, const std::string& target,
                             const std::string& shown_name, const ExportOptions& options,
                             const Progress& progress) {
    OutputFile out;
    int error = out.create(target);
    if (error == 0) error = copy_existing(target, &out);
    if (error != 0) return failed(output_error_text(error, shown_name));
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(out.temporary_path().c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Takes the handle before rc is checked, since a failed open can still return one that must be
    // closed.
    Sqlite db(raw);
    if (rc != SQLITE_OK) return failed("Cannot write " + shown_name + " as an SQLite database");
    auto message = [&](int code) {
        if (sqlite_full(code)) return output_error_text(ENOSPC, shown_name);
        // SQLite reads the file's header only at first use, so a target of another kind shows up
        // at the setup statements, not at open.
        if (code == SQLITE_NOTADB) return shown_name + " is not an SQLite database";
        return "SQLite: " + std::string(sqlite3_errmsg(db.get()));
    };
    // The temporary file is renamed only when whole, so SQLite needs no journal of its own.
    const auto& fields = source.fields();
    const std::string table = quoted_identifier(options.table_name);
    std::string create = "CREATE TABLE " + table + " (";
    std::string insert = "INSERT INTO " + table + " VALUES (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) create += ", ", insert += ", ";
        create += quoted_identifier(fields[i].name) + " " + sqlite_type(fields[i]);
        insert += "?";
    }
    create += ")";
    insert += ")";
    const std::string setup =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN; DROP TABLE IF EXISTS " + table +
        "; " + create + ";";
    rc = sqlite3_exec(db.get(), setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(message(rc));
    sqlite3_stmt* raw_statement = nullptr;
    rc = sqlite3_prepare_v2(db.get(), insert.c_str(), -1, &raw_statement, nullptr);
    Statement statement(raw_statement);
    if (rc != SQLITE_OK) return failed(message(rc));
    const CodePage from = source.code_page();
    TransferResult result;
    // Lives outside the lambda because SQLITE_STATIC makes SQLite keep pointers to these bytes
    // rather than a copy: they must stay unchanged until the row's step is done.
    std::vector<std::string> utf8(fields.size());
    RecordWalk walk(source, progress, &result, options.records);
    const bool complete = walk.run([&](const std::vector<std::string>& values) {
        sqlite3_stmt* s = statement.get();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            const engine::DbfField& f = fields[i];
            const std::string& v = values[i];
            if (f.type == 'N' || f.type == 'L' || f.type == 'D') {
                if (v.empty()) {
                    sqlite3_bind_null(s, column);
                    continue;
                }
                if (f.type == 'L') {
                    sqlite3_bind_int(s, column, v == "T" ? 1 : 0);
                    continue;
                }
                if (f.type == 'N') {
                    char* end = nullptr;
                    if (f.decimals == 0) {
                        const long long n = std::strtoll(v.c_str(), &end, 10);
                        // The number counts only when parsing reached the end of the text: 42 is
                        // bound as an integer, while *** stops at its first character and drops to
                        // the text binding below.
                        if (*end == 0) {
                            sqlite3_bind_int64(s, column, n);
                            continue;
                        }
                    } else {
                        const double d = std::strtod(v.c_str(), &end);
                        if (*end == 0) {
                            sqlite3_bind_double(s, column, d);
                            continue;
                        }
                    }
                }
            }
            codepage::convert(v, from, CodePage::utf8, &utf8[i]);
            sqlite3_bind_text(s, column, utf8[i].data(), static_cast<int>(utf8[i].size()),
                              SQLITE_STATIC);
        }
        rc = sqlite3_step(s);
        // Needed before parameters can be bound again. Reset keeps the old bindings, but each pass
        // binds every column anew.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            result = failed(message(rc));
            return false;
        }
        return true;
    });
    if (!complete) return result;
    rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(message(rc));
    // The statement goes first, as an open one makes sqlite3_close fail. release() keeps the
    // deleter from closing a second time, and closing here, before the rename, lets its error be
    // reported.
    statement.reset();
    rc = sqlite3_close(db.release());
    if (rc != SQLITE_OK) return failed("SQLite could not close " + shown_name);
    error = out.commit();
    if (error != 0) return failed(output_error_text(error, shown_name));
    return result;
}

TransferResult export_dbase(SourceDatabase& source, const std::string& target,
                            const std::string& target_memo, const std::string& shown_name,
                            const ExportOptions& options, const Progress& progress) {
    // UTF-8 is the option's default but is not written to a dBASE copy; code page 437 takes its
    // place.
    const CodePage to = options.code_page == CodePage::utf8 ? CodePage::cp437 : options.code_page;
    const CodePage from = source.code_page();
    NewDatabase out;
    if (std::string error = out.create(target, target_memo, source.fields(), shown_name);
        !error.empty())
        return failed(error);
    // Offsets and widths come from the new file, values from the source, matched by index: both
    // field lists must keep the same order.
    const std::vector<engine::DbfField>& fields = out.fields();
    // Declared outside the lambda so that a false walk can be told apart below: a bad status means
    // writing failed, a good one that the walk itself stopped and filled result.
    engine::Status status;
    TransferResult result;
    std::string image, converted;
    RecordWalk walk(source, progress, &result, options.records);
    const bool complete = walk.run([&](const std::vector<std::string>& values) {
        image.assign(out.dbf().image_length(), ' ');
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const engine::DbfField& f = fields[i];
            codepage::convert(values[i], from, to, &converted, &result.lost_characters);
            std::string stored;
            if (f.type == 'M') {
                status = out.write_memo(converted, &stored);
                if (!status.ok()) return false;
            } else {
                stored_value(f, converted, 0, &stored);
            }
            // stored must hold at least f.width bytes: a shorter one would shrink image and shift
            // the fields behind it.
            image.replace(f.offset, f.width, stored, 0, f.width);
        }
        status = out.append(image);
        return status.ok();
    });
    if (!complete) return status.ok() ? result : failed(out.failure(status));
    if (std::string error = out.commit(codepage::language_byte(to)); !error.empty())
        return failed(error);
    return result;
}

}  // namespace

// target_memo matters only to the dBASE copy. CSV sits after the switch, so it also serves as the
// fallback.
TransferResult export_records(SourceDatabase& source, const std::string& target,
                              const std::string& target_memo, const std::string& shown_name,
                              const ExportOptions& options, const Progress& progress) {
    switch (options.format) {
        case ExportFormat::sqlite:
            return export_sqlite(source, target, shown_name, options, progress);
        case ExportFormat::dbase:
            return export_dbase(source, target, target_memo, shown_name, options, progress);
        case ExportFormat::csv:
            break;
    }
    return export_csv(source, target, shown_name, options, progress);
}

}  // namespace qb::transfer

/*
 * Turns a file from another system into text rows in a SourceTable, works out in an ImportPlan
 * which column feeds which field, and writes the rows in stored form. The readers keep each text
 * in the source's own code page; conversion to the plan's code page waits until planning, checking
 * and recording. check_values and record_values pass a value through the same convert and
 * stored_value steps, so the preview describes what an import writes. Errors travel as text for
 * the user, empty for success, until the import functions put them in a TransferResult. A plan
 * belongs to the table it was made from, because its column numbers index that table's rows.
 */
#include "transfer/import.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/dbf_format.h"
#include "transfer/csv.h"
#include "transfer/new_database.h"
#include "transfer/source_database.h"
#include "transfer/sqlite_names.h"

namespace qb::transfer {
namespace {

using codepage::CodePage;
using Outcome = TransferResult::Outcome;

constexpr std::size_t kLargestSource = std::size_t{1} << 30;

TransferResult failed(std::string message) {
    TransferResult r;
    r.outcome = Outcome::failed;
    r.message = std::move(message);
    return r;
}

std::string too_many_rows(std::size_t rows) {
    return "The file has " + std::to_string(rows) + " records; a database holds at most 65535";
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Sqlite = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Returns "" with *db holding a read-only connection. The stream is opened first so that a missing
// or unreadable file gets the plain message, and the second message is left for what SQLite itself
// refuses.
std::string open_sqlite(const std::string& path, const std::string& shown_name, Sqlite* db) {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return "Cannot open " + shown_name;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can hand back a handle even when opening fails, and that handle has to be closed too,
    // so it gets its owner before rc is looked at.
    db->reset(raw);
    if (rc != SQLITE_OK) return "Cannot open " + shown_name + " as an SQLite database";
    return "";
}

// SQLite puts off reading a file until a statement needs it, so a file of another format can pass
// open_sqlite and be found out here, after prepare or step. The connection must still be open:
// sqlite3_errmsg reads its latest error, and the text is copied because SQLite owns it.
std::string sqlite_failure(sqlite3* db, int rc, const std::string& shown_name) {
    if (rc == SQLITE_NOTADB) return shown_name + " is not an SQLite database";
    if (rc == SQLITE_CORRUPT) return shown_name + " is a damaged SQLite database";
    return "SQLite: " + std::string(sqlite3_errmsg(db));
}

}  // namespace

// Starts at 1 because index 0 counts the values that fit: {7, 2, 0, 1, 0, 0, 0} gives 3.
// Characters lost in conversion are counted apart, in lost_characters.
std::size_t FieldPlan::troubled() const {
    std::size_t n = 0;
    for (std::size_t i = 1; i < troubles.size(); ++i) n += troubles[i];
    return n;
}

// The first record becomes the column names and the rest become rows. When the result is not "",
// the table may already hold the columns and the rows read before the problem, so callers must not
// use it.
std::string parse_csv_table(std::string_view text, char separator, CodePage code_page,
                            SourceTable* table) {
    *table = SourceTable();
    table->code_page = code_page;
    CsvReader reader(text, separator);
    std::vector<std::string> fields;
    if (!reader.next(&table->columns)) {
        // next() returns false both at the end of the text and on a syntax error; error() tells
        // the two apart, here and after the loop.
        if (reader.error() != CsvError::none)
            return "Line " + std::to_string(reader.line()) + ": " +
                   std::string(csv_error_text(reader.error()));
        return "The file is empty: it has no header row";
    }
    while (reader.next(&fields)) {
        // Later code indexes a row by column number without a bounds check, so a short or long
        // record is refused here instead of being padded or cut. A record of 2 values under a
        // header of 3 ends the import.
        if (fields.size() != table->columns.size()) {
            return "Line " + std::to_string(reader.line()) + " has " +
                   std::to_string(fields.size()) + " values; the header has " +
                   std::to_string(table->columns.size());
        }
        // Tested before the row is added: 65535 rows are accepted, and meeting one more record
        // ends the reading.
        if (table->rows.size() == kMaxImportRows) return too_many_rows(kMaxImportRows + 1);
        table->rows.push_back(fields);
    }
    if (reader.error() != CsvError::none)
        return "Line " + std::to_string(reader.line()) + ": " +
               std::string(csv_error_text(reader.error()));
    return "";
}

std::string read_csv_table(const std::string& path, const std::string& shown_name, char separator,
                           CodePage code_page, SourceTable* table) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "Cannot open " + shown_name;
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) return "Cannot read " + shown_name;
    // The reader works on a view of this string, so it has to live until parse_csv_table returns.
    const std::string bytes = std::move(text).str();
    if (bytes.size() > kLargestSource) return shown_name + " is too large to import";
    const std::string error = parse_csv_table(bytes, separator, code_page, table);
    return error.empty() ? error : shown_name + ": " + error;
}

std::string read_dbf_table(const std::string& dbf_path, const std::string& dbt_path,
                           const std::string& shown_name, SourceTable* table) {
    *table = SourceTable();
    SourceDatabase source;
    const std::string error = source.open(dbf_path, dbt_path);
    if (!error.empty()) return shown_name + ": " + error;
    table->code_page = source.code_page();
    for (const engine::DbfField& f : source.fields()) table->columns.push_back(f.name);
    std::string image;
    // Record numbers start at 1, and the messages below use the same numbers. Deleted records
    // still count, so a number in a message can be higher than the row's place in the table.
    for (std::uint32_t rec = 1; rec <= source.record_count(); ++rec) {
        bool deleted = false;
        if (!source.read(rec, &image, &deleted))
            return shown_name + ": record " + std::to_string(rec) + " cannot be read";
        if (deleted) continue;
        // One empty string per field, filled in place, so the values line up with the column names
        // taken from the same field list.
        std::vector<std::string>& row = table->rows.emplace_back(source.fields().size());
        for (std::size_t i = 0; i < source.fields().size(); ++i) {
            const engine::DbfField& f = source.fields()[i];
            // A view into image, which the next read overwrites; the branches below turn it into a
            // text of the row's own. For an M field these bytes are the reference that leads to
            // the memo, not the text.
            const std::string_view stored(image.data() + f.offset, f.width);
            if (f.type == 'M') {
                if (!source.memo(stored, &row[i]))
                    return shown_name + ": the memo of record " + std::to_string(rec) +
                           " cannot be read";
            } else {
                row[i] = outside_text(f, stored);
            }
        }
    }
    return "";
}

std::string list_sqlite_tables(const std::string& path, const std::string& shown_name,
                               std::vector<std::string>* tables) {
    tables->clear();
    Sqlite db;
    std::string error = open_sqlite(path, shown_name, &db);
    if (!error.empty()) return error;
    sqlite3_stmt* raw = nullptr;
    // An underscore in LIKE matches any character, so it is escaped to stand for itself. Without
    // that, a user's table named sqliteXdata would be left out along with SQLite's own sqlite_
    // tables.
    int rc = sqlite3_prepare_v2(db.get(),
                                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                                -1, &raw, nullptr);
    // Declared after db so that it is destroyed first: sqlite3_close refuses to close a connection
    // that still has an unfinalized statement.
    Statement statement(raw);
    if (rc != SQLITE_OK) return sqlite_failure(db.get(), rc, shown_name);
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* name = sqlite3_column_text(statement.get(), 0);
        if (name != nullptr) tables->emplace_back(reinterpret_cast<const char*>(name));
    }
    // The loop ends on any code but SQLITE_ROW; SQLITE_DONE alone means the list is complete.
    if (rc != SQLITE_DONE) return sqlite_failure(db.get(), rc, shown_name);
    if (tables->empty()) return shown_name + " holds no table";
    return "";
}

std::string read_sqlite_table(const std::string& path, const std::string& shown_name,
                              const std::string& table_name, SourceTable* table) {
    *table = SourceTable();
    table->code_page = CodePage::utf8;
    Sqlite db;
    std::string error = open_sqlite(path, shown_name, &db);
    if (!error.empty()) return error;
    // A table name cannot be bound as a statement parameter, so it goes into the query text as a
    // quoted identifier.
    const std::string query = "SELECT * FROM " + quoted_identifier(table_name);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), query.c_str(), -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return sqlite_failure(db.get(), rc, shown_name);
    const int columns = sqlite3_column_count(statement.get());
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(statement.get(), c);
        table->columns.emplace_back(name != nullptr ? name : "");
    }
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (table->rows.size() == kMaxImportRows) return too_many_rows(kMaxImportRows + 1);
        std::vector<std::string>& row = table->rows.emplace_back(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // The text call comes before sqlite3_column_bytes because it may convert the value, a
            // number for example, to UTF-8, and the length must be that of the converted text. The
            // explicit length also keeps any zero bytes inside a value.
            const auto* text = sqlite3_column_text(statement.get(), c);
            // NULL gives a null pointer and leaves the empty string the row was made with, so NULL
            // and an empty text look alike from here on.
            if (text != nullptr)
                row[static_cast<std::size_t>(c)].assign(
                    reinterpret_cast<const char*>(text),
                    static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), c)));
        }
    }
    if (rc != SQLITE_DONE) return sqlite_failure(db.get(), rc, shown_name);
    return "";
}

// Goes over the values once to settle each column's type and size, then adds names and checks the
// record length. On an error the plan has no fields.
std::string plan_new_database(const SourceTable& table, ImportPlan* plan) {
    *plan = ImportPlan();
    plan->code_page = CodePage::cp437;
    // The largest size_t value, so in effect a new database puts no limit of its own on memo
    // length.
    plan->memo_limit = std::string::npos;
    if (table.columns.empty()) return "The file has no columns";
    if (table.columns.size() > engine::dbf::kMaxFields)
        return "The file has " + std::to_string(table.columns.size()) +
               " columns; a database holds at most 128 fields";
    ColumnTypes types(table.columns.size());
    std::string text;
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Measured after conversion, because widths count bytes of the data file: "é" takes
            // two bytes in UTF-8 but one in code page 437.
            codepage::convert(row[c], table.code_page, plan->code_page, &text);
            types.add(c, text);
        }
    }
    const std::vector<std::string> names = field_names_for(table.columns);
    std::vector<engine::DbfField> fields;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        engine::DbfField f = types.field(c);
        f.name = names[c];
        fields.push_back(f);
    }
    // Gets the list by pointer and runs before the fields are copied, so any change it makes
    // reaches the plan.
    if (!fit_record_length(&fields)) return "The records would be longer than a database allows";
    for (std::size_t c = 0; c < fields.size(); ++c)
        plan->fields.push_back({fields[c], static_cast<int>(c)});
    return "";
}

// Goes field by field in the data file's order, so plan.fields lines up with the file's own
// fields, which append_stored relies on. With fields NAME, CITY and columns CITY, NAME, ZIP, NAME
// takes column 1, CITY takes column 0 and ZIP is left unmatched.
ImportPlan plan_into(const SourceTable& table, const std::vector<engine::DbfField>& fields,
                     CodePage code_page, std::size_t memo_limit) {
    ImportPlan plan;
    plan.code_page = code_page;
    plan.memo_limit = memo_limit;
    const std::vector<std::string> names = field_names_for(table.columns);
    std::vector<bool> taken(table.columns.size(), false);
    for (const engine::DbfField& f : fields) {
        FieldPlan p{f};
        for (std::size_t c = 0; c < names.size(); ++c) {
            // A column serves one field at most, and a field takes the leftmost free column of its
            // name. Without a match p.column stays -1.
            if (!taken[c] && names[c] == f.name) {
                p.column = static_cast<int>(c);
                taken[c] = true;
                break;
            }
        }
        plan.fields.push_back(p);
    }
    // Lists the headers as the source spells them, not the field names made from them, so the user
    // can recognise them.
    for (std::size_t c = 0; c < taken.size(); ++c)
        if (!taken[c]) plan.unmatched_columns.push_back(table.columns[c]);
    return plan;
}

void check_values(const SourceTable& table, ImportPlan* plan) {
    std::string text, stored;
    for (FieldPlan& p : plan->fields) {
        // Cleared first, so the check can be run again on the same plan without adding to old
        // counts.
        p.troubles.fill(0);
        p.first_trouble_row = 0;
        p.lost_characters = 0;
        if (p.column < 0) continue;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            std::size_t lost = 0;
            codepage::convert(table.rows[r][static_cast<std::size_t>(p.column)], table.code_page,
                              plan->code_page, &text, &lost);
            const Fit fit = stored_value(p.field, text, plan->memo_limit, &stored);
            ++p.troubles[static_cast<std::size_t>(fit)];
            p.lost_characters += lost;
            // A value that fits but loses a character also marks its row, so first_trouble_row can
            // be set while troubled() gives 0. Rows are stored from 1, which leaves 0 to mean
            // none.
            if ((fit != Fit::fits || lost != 0) && p.first_trouble_row == 0)
                p.first_trouble_row = r + 1;
        }
    }
}

// The Fit result of stored_value is not looked at: a value with trouble is written in whatever
// stored form that call gives, and warning the user is the job of check_values beforehand.
void record_values(const SourceTable& table, const ImportPlan& plan, std::size_t row,
                   std::vector<std::string>* stored) {
    stored->resize(plan.fields.size());
    std::string text;
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
        const FieldPlan& p = plan.fields[i];
        // The buffer is shared between fields; without clearing it, a field with no column would
        // receive the text of the field before it.
        text.clear();
        if (p.column >= 0)
            codepage::convert(table.rows[row][static_cast<std::size_t>(p.column)], table.code_page,
                              plan.code_page, &text);
        stored_value(p.field, text, plan.memo_limit, &(*stored)[i]);
    }
}

TransferResult import_new_database(const SourceTable& table, const ImportPlan& plan,
                                   const std::string& dbf_path, const std::string& dbt_path,
                                   const std::string& shown_name, const Progress& progress) {
    std::vector<engine::DbfField> planned;
    for (const FieldPlan& p : plan.fields) planned.push_back(p.field);
    NewDatabase out;
    if (std::string error = out.create(dbf_path, dbt_path, planned, shown_name); !error.empty())
        return failed(error);
    TransferResult result;
    std::vector<std::string> stored;
    const auto total = static_cast<std::uint32_t>(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Asked before each row, so stopping at r = 3 happens after three records were appended
        // and before the fourth is built. An empty progress function means no reports and no way
        // to stop.
        if (progress && !progress(static_cast<std::uint32_t>(r), total)) {
            result.outcome = Outcome::stopped;
            return result;  // the temporary files go with dbf_out and dbt_out
        }
        record_values(table, plan, r, &stored);
        if (engine::Status s = append_stored(out.dbf(), out.dbt(), stored); !s.ok())
            return failed(out.failure(s));
        ++result.records;
    }
    if (progress) progress(total, total);
    // Until this succeeds nothing stands under the final data file name, and a failure gives a
    // fresh result without the record count.
    if (std::string error = out.commit(); !error.empty()) return failed(error);
    return result;
}

std::string DataFileSink::append(const std::vector<std::string>& stored) {
    const engine::Status s = append_stored(dbf_, dbt_, stored);
    return s.ok() ? "" : "The record could not be added: " + s.message;
}

// Works on a data file that already exists, so nothing here is undone: records appended before a
// stop or an error stay with the sink. If the fourth append fails, result.records is 3 and the
// message is the sink's own.
TransferResult import_records(const SourceTable& table, const ImportPlan& plan, RecordSink& sink,
                              const Progress& progress) {
    TransferResult result;
    std::vector<std::string> stored;
    const auto total = static_cast<std::uint32_t>(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (progress && !progress(static_cast<std::uint32_t>(r), total)) {
            result.outcome = Outcome::stopped;
            return result;
        }
        record_values(table, plan, r, &stored);
        const std::string error = sink.append(stored);
        if (!error.empty()) {
            result.outcome = Outcome::failed;
            result.message = error;
            return result;
        }
        ++result.records;
    }
    if (progress) progress(total, total);
    return result;
}

}  // namespace qb::transfer

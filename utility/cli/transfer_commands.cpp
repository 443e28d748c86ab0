/*
 * Runs the tool's import and export. Both commands first turn words and flags into one Common
 * record, which carries the paths, format, separator and code page through the rest of the run. An
 * import reads the whole source into a SourceTable, plans which column feeds which field, checks
 * the values against that plan and only then writes, either a new database or a rewrite of an
 * existing one. An export opens the database and hands it to export_records with options that
 * depend on the target's kind. Problems become an exit code through fail() or usage(), which print
 * the message, so callers just pass that code on.
 */
#include "utility/cli/transfer_commands.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "records/cp437_text.h"
#include "records/database_name.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "utility/cli/progress_line.h"
#include "utility/cli/tool_commands.h"
#include "utility/restructure.h"

namespace qb::utility {
namespace {

namespace fs = std::filesystem;
using codepage::CodePage;
using transfer::TransferResult;

int fail(const std::string& message) {
    return tool_failure(message);
}
int usage(const std::string& message) {
    return tool_usage_error(message);
}

// The value of --name=VALUE, or `fallback`.
std::string option(const ToolArguments& a, std::string_view name, std::string fallback) {
    // The "=" belongs to the prefix, so a bare --table does not match. For --table=T the prefix is
    // 8 characters and T is returned; --table= gives an empty string, not the fallback.
    const std::string prefix = std::string(name) + "=";
    // When an option is given twice, the first one counts.
    for (const std::string& f : a.flags)
        if (f.starts_with(prefix)) return f.substr(prefix.size());
    return fallback;
}

enum class Kind { csv, sqlite, dbase, unknown };

// Only the last extension counts, in either letter case: a.csv.db is SQLite. A file named just
// .csv has no extension for std::filesystem and comes out unknown.
Kind kind_of(const std::string& file) {
    std::string ext = qb::upper(fs::path(file).extension().string());
    if (ext == ".CSV" || ext == ".TXT") return Kind::csv;
    if (ext == ".DB" || ext == ".SQLITE" || ext == ".SQLITE3") return Kind::sqlite;
    if (ext == ".DBF") return Kind::dbase;
    return Kind::unknown;
}

// Filled by common(). Once that returns 0, name is a valid database name in capitals and kind is
// not unknown.
struct Common {
    std::string name;  // database name
    std::string dbf, dbt;
    std::string file;
    Kind kind = Kind::unknown;
    char separator = ',';
    // utf8 also stands for "not given": an export to .dbf then takes the database's own code page.
    CodePage code_page = CodePage::utf8;
    // Empty when --table was not given; read_source then fills in the file's table, and an export
    // uses the database name.
    std::string table;
};

// Reads NAME FILE and the options; 0 or the exit code of the problem (already reported).
int common(const ToolArguments& a, Common* c) {
    if (a.words.size() != 2) return usage("give a database name and a file");
    // Capitals come before the check, so "sales" is accepted and leads to SALES.DBF. The message
    // below still quotes the word as it was typed.
    c->name = qb::upper(a.words[0]);
    if (!is_database_name(c->name))
        return fail("\"" + a.words[0] +
                    "\" is not a database name: 1 to 8 letters A-Z, digits 0-9 or $, without an "
                    "extension");
    c->dbf = (fs::path(a.folder) / (c->name + ".DBF")).string();
    c->dbt = (fs::path(a.folder) / (c->name + ".DBT")).string();
    c->file = a.words[1];
    c->kind = kind_of(c->file);
    if (c->kind == Kind::unknown)
        return usage("the file's extension says neither .csv, .db nor .dbf: " + c->file);
    const std::string separator = option(a, "--separator", ",");
    // A shell passes \t in quotes as two characters, so that spelling is accepted beside the word
    // tab. Otherwise the length is counted in bytes: an empty value or a multi-byte UTF-8
    // character is refused, and so are the quote and the line ends, which CSV needs for itself.
    if (separator == "tab" || separator == "\\t") {
        c->separator = '\t';
    } else if (separator.size() == 1 && separator != "\"" && separator != "\r" &&
               separator != "\n") {
        c->separator = separator[0];
    } else {
        return usage("--separator is one character (or tab)");
    }
    // An empty page keeps the utf8 default; an unknown one is a usage error rather than a silent
    // fallback.
    const std::string page = qb::upper(option(a, "--code-page", ""));
    if (page == "437")
        c->code_page = CodePage::cp437;
    else if (page == "850")
        c->code_page = CodePage::cp850;
    else if (page == "1252")
        c->code_page = CodePage::cp1252;
    else if (!page.empty() && page != "UTF8" && page != "UTF-8")
        return usage("--code-page is utf8, 437, 850 or 1252");
    c->table = option(a, "--table", "");
    return 0;
}

// The rows of the .csv or .db file named on the command line; "" or what is wrong.
std::string read_source(Common& c, transfer::SourceTable* table, int* usage_code) {
    if (c.kind == Kind::csv)
        return transfer::read_csv_table(c.file, c.file, c.separator, c.code_page, table);
    std::vector<std::string> tables;
    std::string problem = transfer::list_sqlite_tables(c.file, c.file, &tables);
    if (problem.empty() && c.table.empty()) {
        // With several tables the choice is left to the user. usage() has already printed the
        // message, so the code goes out through usage_code and the returned text stays empty; the
        // caller must therefore look at usage_code first.
        if (tables.size() > 1) {
            *usage_code = usage(c.file + " holds several tables: give --table=");
            return "";
        }
        c.table = tables[0];
    }
    // Skipped when listing the tables failed, so the first problem is the one reported.
    if (problem.empty()) problem = transfer::read_sqlite_table(c.file, c.file, c.table, table);
    return problem;
}

// One line per field: its name and type, where its values come from, what does not fit.
bool print_plan(const transfer::SourceTable& table, const transfer::ImportPlan& plan) {
    // The result is true when part of the source would not arrive whole: a value that does not
    // fit, a character outside the code page, or a column without a field. A field without a
    // column is printed but is no loss.
    bool loses = false;
    for (const transfer::FieldPlan& p : plan.fields) {
        // int{} is there because a stream prints a one-byte integer as a character. A numeric
        // field of width 8 with 2 decimals shows as "PRICE N 8,2".
        std::cout << p.field.name << " " << p.field.type << " " << int{p.field.width};
        if (p.field.type == 'N') std::cout << "," << int{p.field.decimals};
        if (p.column < 0) std::cout << "  (no column: left blank)";
        // The source column is named only when it differs from the field by more than letter case.
        // The test for a negative column must stay first, as it guards the index.
        if (p.column >= 0 &&
            qb::upper(table.columns[static_cast<std::size_t>(p.column)]) != p.field.name)
            std::cout << "  <- " << table.columns[static_cast<std::size_t>(p.column)];
        for (std::size_t kind = 1; kind < transfer::kFitKinds; ++kind)
            if (p.troubles[kind] > 0)
                std::cout << "  " << p.troubles[kind] << " value(s) "
                          << transfer::fit_text(static_cast<transfer::Fit>(kind));
        if (p.troubled() > 0) std::cout << " (first in row " << p.first_trouble_row << ")";
        if (p.lost_characters > 0)
            std::cout << "  (" << p.lost_characters << " characters not in code page "
                      << codepage::code_page_name(plan.code_page) << ")";
        std::cout << "\n";
        loses = loses || p.troubled() > 0 || p.lost_characters > 0;
    }
    for (const std::string& column : plan.unmatched_columns)
        std::cout << "Column " << column << " matches no field: left out\n";
    return loses || !plan.unmatched_columns.empty();
}

// The returned function keeps both pointers, so the ProgressLine and the phase text must outlive
// the transfer that calls it.
transfer::Progress progress_of(ProgressLine* line, const char* phase) {
    return [line, phase](std::uint32_t done, std::uint32_t total) {
        line->show(phase, done, total);
        return true;
    };
}

// Adds the rows to NAME through the crash-safe rewrite: the old records are copied, the new
// ones appended, the indexes rebuilt, and the files replaced only when all is written.
int import_into_existing(const ToolArguments& a, Common& c, const transfer::SourceTable& table) {
    const DatabaseLocation db{a.folder, c.name};
    // Recovery comes before the file is opened, so the fields, code page and record count read
    // below are those of the recovered database.
    if (engine::Status s = recover_database(db); !s.ok()) return fail(s.message);
    std::vector<engine::DbfField> fields;
    codepage::CodePage page = CodePage::cp437;
    {
        // The block closes this reader before restructure_database works on the same files. No
        // memo path is given, since only the fields, the code page and the record count are
        // wanted.
        transfer::SourceDatabase current;
        if (std::string problem = current.open(c.dbf, ""); !problem.empty())
            return fail(c.name + ".DBF: " + problem);
        fields = current.fields();
        page = current.code_page();
        // The limit holds for old and new records together and is checked before the rewrite
        // starts.
        if (current.record_count() + table.rows.size() > transfer::kMaxImportRows)
            return fail(c.name + " has " + std::to_string(current.record_count()) +
                        " records and " + c.file + " " + std::to_string(table.rows.size()) +
                        " rows: a database holds " + std::to_string(transfer::kMaxImportRows) +
                        " at most; " + c.name + " is as it was");
    }
    // The plan uses the database's own code page; --code-page only says how a CSV source is
    // encoded.
    transfer::ImportPlan plan =
        transfer::plan_into(table, fields, page, engine::kMemoBufferBytes - 1);
    transfer::check_values(table, &plan);
    // print_plan stands first in the condition so that the plan is printed even with --yes.
    if (print_plan(table, plan) && !a.has("--yes")) {
        std::cout << "Nothing was changed: give --yes to import all the same\n";
        return kExitWouldLose;
    }
    ProgressLine line;
    RestructureOptions options;
    options.keep_backup = !a.has("--no-backup");
    std::string failure;
    // Called from within restructure_database with the files being written. It holds references to
    // locals of this function, which is sound because the call below returns before they go. Any
    // outcome but done becomes an error Status, so an import that stops partway makes the whole
    // rewrite fail.
    options.append = [&](engine::DbfFile& dbf, engine::DbtFile* dbt) {
        transfer::DataFileSink sink(dbf, dbt);
        const TransferResult r =
            transfer::import_records(table, plan, sink, progress_of(&line, "Importing"));
        if (r.outcome == TransferResult::Outcome::done) return engine::Status::success();
        failure = r.message;
        return engine::Status::error(engine::Code::invalid, 0, r.message);
    };
    options.progress = [&](const std::string& phase, std::uint32_t done, std::uint32_t total) {
        line.show(phase, done, total);
    };
    std::vector<FieldDef> defs = field_defs(fields);
    RestructureResult result;
    // The same list serves as old and new structure, so the fields stay as they are and only the
    // append step adds something.
    const engine::Status s = restructure_database(db, plan_by_name(defs, defs), options, &result);
    // Cleared before any message, so that the text does not run into the progress line.
    line.clear();
    if (!s.ok()) return fail(s.message + "; " + c.name + " is as it was");
    // The number of new records is a difference: 100 before and 130 after prints 30 imported and
    // 130 in all.
    std::cout << result.records_after - result.records_before << " records imported into " << c.name
              << " (" << result.records_after << " records)\n";
    for (const std::string& n : result.indexes_rebuilt) std::cout << "Rebuilt " << n << ".NDX\n";
    return kExitDone;
}

}  // namespace

int cmd_import(const ToolArguments& a) {
    Common c;
    if (int code = common(a, &c); code != 0) return code;
    if (c.kind == Kind::dbase) return usage("import reads .csv or .db files");
    const bool into = a.has("--into-existing");
    // The data file must exist with --into-existing and must not exist without it. Both tests come
    // before the source is read, so a wrong name costs no long read.
    if (into && !fs::exists(c.dbf))
        return fail(c.name + ".DBF does not exist: --into-existing adds to a database");
    if (!into && fs::exists(c.dbf))
        return fail(c.name +
                    ".DBF exists already: import makes a new database (--into-existing adds to "
                    "it)");
    transfer::SourceTable table;
    int usage_code = 0;
    std::string problem = read_source(c, &table, &usage_code);
    // Tested before problem, which is empty in this case and would look like success.
    if (usage_code != 0) return usage_code;
    if (!problem.empty()) return fail(problem);
    if (into) return import_into_existing(a, c, table);
    transfer::ImportPlan plan;
    if (problem = transfer::plan_new_database(table, &plan); !problem.empty()) return fail(problem);
    transfer::check_values(table, &plan);
    // The answer is not used here: no existing records are at stake, so a new database needs no
    // --yes even when the plan shows losses.
    print_plan(table, plan);
    ProgressLine line;
    const TransferResult r = transfer::import_new_database(
        table, plan, c.dbf, c.dbt, c.name + ".DBF", progress_of(&line, "Importing"));
    line.clear();
    if (r.outcome != TransferResult::Outcome::done) return fail(r.message);
    std::cout << r.records << " records imported into " << c.name << "\n";
    return kExitDone;
}

int cmd_export(const ToolArguments& a) {
    Common c;
    if (int code = common(a, &c); code != 0) return code;
    transfer::SourceDatabase source;
    // The memo path is passed only when the .DBT exists; an empty path stands for no memo file.
    if (std::string problem = source.open(c.dbf, fs::exists(c.dbt) ? c.dbt : ""); !problem.empty())
        return fail(c.name + ".DBF: " + problem);
    transfer::ExportOptions options;
    options.separator = c.separator;
    options.code_page = c.code_page;
    options.table_name = c.table.empty() ? c.name : c.table;
    std::string memo;
    if (c.kind == Kind::sqlite) options.format = transfer::ExportFormat::sqlite;
    if (c.kind == Kind::dbase) {
        options.format = transfer::ExportFormat::dbase;
        if (c.code_page == CodePage::utf8) options.code_page = source.code_page();
        // The memo file goes beside the target under the same stem: out/copy.dbf gets
        // out/copy.DBT.
        memo =
            (fs::path(c.file).parent_path() / (fs::path(c.file).stem().string() + ".DBT")).string();
        // Writing to the source's own path would overwrite the records while they are being read.
        if (fs::absolute(c.file) == fs::absolute(c.dbf)) return fail("that is the database itself");
    }
    ProgressLine line;
    const TransferResult r = transfer::export_records(source, c.file, memo, c.file, options,
                                                      progress_of(&line, "Exporting"));
    line.clear();
    if (r.outcome != TransferResult::Outcome::done) return fail(r.message);
    std::cout << r.records << " records exported to " << c.file << "\n";
    // Replaced characters are reported, but the export still counts as done and the exit code
    // stays kExitDone.
    if (r.lost_characters > 0)
        std::cout << r.lost_characters
                  << " characters had no place in the code page: written as ?\n";
    return kExitDone;
}

}  // namespace qb::utility

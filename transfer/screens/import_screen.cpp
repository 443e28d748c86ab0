/*
 * Brings records from a CSV file or an SQLite table into a new database or the open one. The whole
 * source is read into memory first; then the target is asked for, a plan matches columns to
 * fields, and a check counts the values that do not fit. The preview shows that plan, and nothing
 * is written until the user answers Y to it. A new database is built by the importer and then made
 * the session's current one, while the open database receives its records through
 * CurrentDatabaseSink. A successful import ends at the main menu with a request to reopen.
 */
#include "transfer/screens/import_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/database_open.h"
#include "platform/session.h"
#include "records/database_name.h"
#include "transfer/import.h"
#include "transfer/screens/current_sink.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/prompts.h"

namespace qb::transfer {
namespace {

using codepage::CodePage;

constexpr std::string_view kTitle = "I m p o r t   D a t a";
constexpr std::string_view kPreviewTitle = "I m p o r t   P r e v i e w";
constexpr int kNameWidth = 40;
// Eight fields fill rows 6 to 13, between the heading on row 5 and "First records:" on row 15. A
// larger value would overwrite that part of the screen.
constexpr int kFieldsPerPage = 8;
// Five records take rows 16 to 20, clear of row 22, where the unmatched columns are listed.
constexpr std::size_t kPreviewRecords = 5;

// The position is the format number ask_source receives: 0 reads CSV, anything else SQLite.
const std::vector<std::string> kFormats = {"CSV Text File", "SQLite Database"};
const std::vector<std::string> kHelp = {"Comma-separated values whose first row names the columns",
                                        "A table of an SQLite database file"};
const std::vector<std::string> kSeparators = {"Comma", "Semicolon", "Tab", "Pipe |"};
constexpr char kSeparatorChars[] = {',', ';', '\t', '|'};

bool database_open() {
    const DatabaseState& db = platform::session().database;
    // All three are needed before records can be added: CurrentDatabaseSink builds its layout from
    // the fields and copies each record image into the record segment.
    return !db.name.empty() && db.field_count > 0 && db.record_segment != 0;
}

// Reads the source the user names; false on Esc.
bool ask_source(int format, SourceTable* table, std::string* shown) {
    // Kept outside the loop, so that after a problem the user corrects the name instead of typing
    // it again.
    std::string typed;
    for (;;) {
        transfer_frame(kTitle);
        if (!enter_name(6, "Import from : ", kNameWidth, typed, &typed)) return false;
        std::string dos_name, host;
        std::string problem = host_path_of(typed, false, &dos_name, &host);
        if (!problem.empty()) {
            show_problem(problem);
            continue;
        }
        *shown = dos_name;
        if (format == 0) {
            const int separator = choose(8, "Separator   : ", kSeparators, 0);
            // Esc at the separator or the code page goes back to the file name, whereas Esc at the
            // file name itself leaves for the format menu.
            if (separator < 0) continue;
            const int page = choose(10, "Code page   : ", code_page_labels(true), 0);
            if (page < 0) continue;
            ui::print_at(12, 1, "Reading " + dos_name + " ...");
            problem =
                read_csv_table(host, dos_name, kSeparatorChars[separator],
                               offered_code_pages(true)[static_cast<std::size_t>(page)], table);
        } else {
            std::vector<std::string> tables;
            problem = list_sqlite_tables(host, dos_name, &tables);
            // A single table is taken without asking. With several, the first is the suggested
            // answer.
            std::string chosen = tables.empty() ? "" : tables[0];
            while (problem.empty() && tables.size() > 1) {
                ui::set_colour(ui::screen_normal());
                ui::print_at(10, 1, "Tables      : ");
                // Only the first ten names are listed, each cut to 60 characters, but any table of
                // the file can be typed.
                for (std::size_t i = 0; i < tables.size() && i < 10; ++i)
                    ui::print_at(11 + static_cast<int>(i), 15, tables[i].substr(0, 60));
                std::string typed_table;
                if (!enter_name(8, "Table       : ", 30, chosen, &typed_table)) return false;
                // enter_name returns its text in capitals, so the table's name is raised the same
                // way before comparing: a table Orders is found by typing orders. The name as the
                // file spells it is then used for reading.
                auto same = [&](const std::string& t) {
                    std::string upper = t;
                    for (char& c : upper)
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                    return upper == typed_table;
                };
                auto found = std::find_if(tables.begin(), tables.end(), same);
                if (found != tables.end()) {
                    chosen = *found;
                    break;
                }
                // problem stays empty here, so the loop simply asks for the table again.
                show_problem(dos_name + " has no table " + typed_table);
            }
            if (problem.empty()) problem = read_sqlite_table(host, dos_name, chosen, table);
        }
        // An empty source is refused here, so the preview and the import have at least one row to
        // work on.
        if (problem.empty() && table->rows.empty()) problem = dos_name + " holds no records";
        if (!problem.empty()) {
            show_problem(problem);
            continue;
        }
        return true;
    }
}

// For the current database only new_database is set; the name and the host paths stay empty and
// must not be used.
struct Target {
    bool new_database = true;
    std::string name;  // the new database's name
    std::string dbf, dbt;
};

// Where the records go; false on Esc.
bool ask_target(Target* target) {
    const SessionRecord& s = platform::session();
    std::vector<std::string> choices = {"New Database"};
    // Offered only while a database is open. Position 0 is therefore the new database in either
    // case.
    if (database_open()) choices.push_back("Current Database " + s.database.name.str());
    const int where = choose(14, "Into        : ", choices, 0);
    if (where < 0) return false;
    target->new_database = where == 0;
    if (!target->new_database) return true;
    std::string name;
    for (;;) {
        if (!enter_name(16, "New database name : ", 8, name, &name)) return false;
        std::string problem;
        // The name is checked before any path is made from it, so a drive, folder or extension
        // typed here is refused rather than resolved.
        if (!is_database_name(name)) {
            problem = "A database name is 1 to 8 letters, digits or $";
        } else {
            std::string dos_name;
            problem = host_path_of(name + ".DBF", true, &dos_name, &target->dbf);
            // An existing data file is refused outright rather than offered for replacement, so
            // the user has to pick another name.
            if (problem.empty() && host_file_exists(target->dbf))
                problem = dos_name + " exists already: choose another name";
            if (problem.empty())
                problem = host_path_of(name + ".DBT", true, &dos_name, &target->dbt);
        }
        if (problem.empty()) break;
        show_problem(problem);
    }
    target->name = name;
    return true;
}

// Sums up one field for the preview: the count of each kind of misfit, then the lost characters,
// joined by commas, then the first row in trouble. With no trouble at all the text is "all fit".
std::string trouble_text(const FieldPlan& p, CodePage page) {
    if (p.column < 0) return "no such column: left blank";
    std::string text;
    // Starts at 1 because kind 0 is not reported as trouble.
    for (std::size_t kind = 1; kind < kFitKinds; ++kind) {
        if (p.troubles[kind] == 0) continue;
        if (!text.empty()) text += ", ";
        text +=
            std::to_string(p.troubles[kind]) + " " + std::string(fit_text(static_cast<Fit>(kind)));
    }
    if (p.lost_characters > 0) {
        if (!text.empty()) text += ", ";
        text += std::to_string(p.lost_characters) + " chars not in " +
                std::string(codepage::code_page_name(page));
    }
    if (!text.empty()) text += " (row " + std::to_string(p.first_trouble_row) + ")";
    return text.empty() ? "all fit" : text;
}

// The preview: the fields with what does not fit, then the first records.  True when the user
// answers Y.
bool preview(const SourceTable& table, const ImportPlan& plan, const std::string& source,
             const std::string& into) {
    const SessionRecord& s = platform::session();
    // Index of the first field on the page, moved in steps of eight: 20 fields give pages starting
    // at 0, 8 and 16, and PgDn stops there because 16 + 8 is not below 20.
    int first = 0;
    const int count = static_cast<int>(plan.fields.size());
    for (;;) {
        transfer_frame(kPreviewTitle);
        ui::set_colour(ui::screen_highlight());
        ui::print_at(3, 1, "From : ");
        ui::set_colour(ui::value_colour());
        ui::print(source + "  (" + std::to_string(table.rows.size()) + " records)");
        ui::set_colour(ui::screen_highlight());
        ui::print_at(3, 46, "Into : ");
        ui::set_colour(ui::value_colour());
        ui::print(into);
        ui::set_colour(ui::screen_highlight());
        ui::print_at(5, 1, "Field      Type Width Dec  Column        Values that do not fit");
        ui::set_colour(ui::screen_normal());
        for (int i = first; i < std::min(count, first + kFieldsPerPage); ++i) {
            const FieldPlan& p = plan.fields[static_cast<std::size_t>(i)];
            std::string line = p.field.name;
            line.resize(11, ' ');
            line += std::string(1, p.field.type) + "    ";
            std::string width = std::to_string(p.field.width);
            // Aligns the number to the right: a width of 30 gets three blanks in front. The min
            // keeps the unsigned subtraction from wrapping when a number is longer than its
            // column.
            line += std::string(5 - std::min<std::size_t>(5, width.size()), ' ') + width + " ";
            std::string dec = p.field.type == 'N' ? std::to_string(p.field.decimals) : "";
            line += std::string(3 - std::min<std::size_t>(3, dec.size()), ' ') + dec + "  ";
            std::string column =
                p.column < 0 ? "-" : table.columns[static_cast<std::size_t>(p.column)];
            // Converted before it is cut, so the 13 places count screen characters; cutting UTF-8
            // first could split a character.
            column = codepage::converted(column, table.code_page, CodePage::cp437);
            column.resize(13, ' ');
            line += column + " ";
            line += trouble_text(p, plan.code_page);
            // Stands out when values do not fit, characters are lost, or no column feeds the
            // field.
            if (p.troubled() > 0 || p.lost_characters > 0 || p.column < 0)
                ui::set_colour(ui::message_highlight());
            ui::print_at(6 + i - first, 1, line.substr(0, 80));
            ui::set_colour(ui::screen_normal());
        }
        ui::set_colour(ui::screen_highlight());
        ui::print_at(15, 1, "First records:");
        ui::set_colour(ui::screen_normal());
        std::vector<std::string> stored;
        for (std::size_t r = 0; r < std::min(kPreviewRecords, table.rows.size()); ++r) {
            // Shows the values the plan produces rather than the raw source text, so the user sees
            // the effect of the field types and widths.
            record_values(table, plan, r, &stored);
            std::string line;
            for (std::size_t i = 0; i < stored.size() && line.size() < 80; ++i) {
                if (i > 0) line += "|";
                std::string v = stored[i];
                // Line breaks become blanks, so that a memo text stays on its single preview row.
                for (char& c : v)
                    if (c == '\r' || c == '\n') c = ' ';
                line += v.substr(0, 30);
            }
            ui::print_at(16 + static_cast<int>(r), 1, line.substr(0, 80));
        }
        if (!plan.unmatched_columns.empty()) {
            std::string line = "Columns no field takes: ";
            for (const std::string& c : plan.unmatched_columns) line += c + " ";
            ui::set_colour(ui::message_normal());
            ui::print_at(22, 1,
                         codepage::converted(line, table.code_page, CodePage::cp437).substr(0, 80));
            ui::set_colour(ui::screen_normal());
        }
        ui::clear_line(25);
        ui::locate(25, 1);
        // The paging keys are shown only when there is a page to go to, under the same conditions
        // that are tested when the key arrives.
        if (first > 0) ui::key_legend("PgUp", "Prev Fields  ");
        if (first + kFieldsPerPage < count) ui::key_legend("PgDn", "Next Fields  ");
        ui::key_legend("Esc", "Back");
        ui::set_colour(ui::screen_highlight());
        ui::clear_line(24);
        ui::print_at(24, 1, "Import " + std::to_string(table.rows.size()) + " records? [Y/N] : ");
        // Only Y accepts. N and Esc decline, the main menu key leaves at once, and any other key
        // just draws the page again.
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) ui::leave_by_main_menu_key();
        if (ui::is_escape(key) || key == "N" || key == "n") return false;
        if (key == "Y" || key == "y") return true;
        if (ui::is_key(key, s.keys.page_down) && first + kFieldsPerPage < count)
            first += kFieldsPerPage;
        if (ui::is_key(key, s.keys.page_up) && first > 0) first -= kFieldsPerPage;
    }
}

// The text in what is used only for a stopped run, where it tells the user what became of the
// records.
void finished(const TransferResult& r, const std::string& what) {
    ui::set_colour(ui::screen_normal());
    if (r.outcome == TransferResult::Outcome::failed) {
        show_problem(r.message);
        return;
    }
    if (r.outcome == TransferResult::Outcome::stopped) {
        show_problem("Import stopped: " + what);
        return;
    }
    ui::set_colour(ui::screen_highlight());
    ui::print_at(20, 1, std::to_string(r.records) + " records imported");
    ui::locate(25, 1);
    ui::clear_line(25);
    ui::press_enter();
}

}  // namespace

void run_import_program() {
    SessionRecord& s = platform::session();
    for (;;) {
        const int format = letter_menu(kTitle, kFormats, kHelp);
        if (format < 0) leave_transfer(false);
        SourceTable table;
        std::string shown;
        if (!ask_source(format, &table, &shown)) continue;
        Target target;
        if (!ask_target(&target)) continue;
        if (!target.new_database) {
            // Comes back only when the user declines the preview; after an import it leaves for
            // the main menu itself.
            import_into_current(table, shown);
            continue;
        }
        ImportPlan plan;
        const std::string problem = plan_new_database(table, &plan);
        if (!problem.empty()) {
            show_problem(problem);
            continue;
        }
        // Must run before the preview, which displays the counts this puts into the plan.
        check_values(table, &plan);
        const std::string into = s.data_drive.str() + target.name + " (new)";
        if (!preview(table, plan, shown, into)) continue;
        transfer_frame(kTitle);
        const TransferResult r =
            import_new_database(table, plan, target.dbf, target.dbt, target.name,
                                progress_line(12, "Records imported :"));
        finished(r, "no database was made");
        // After a failed or stopped run the session still names the old database, so the user
        // returns to the menu with it unchanged.
        if (r.outcome != TransferResult::Outcome::done) continue;
        // The new database becomes the current one: QXMAIN opens it.
        db::close_database();
        s.database.name = target.name;
        // The indexes belonged to the database just closed. Without these resets the session would
        // carry them over to the new name.
        s.database.primary_index = 0;
        s.database.index_count = 0;
        leave_transfer(true);
    }
}

void import_into_current(const SourceTable& table, const std::string& shown_name) {
    const SessionRecord& s = platform::session();
    // The plan takes its fields and code page from the open database, and the memo limit from the
    // sink, so a text that passes still leaves room for the closing NUL that append adds.
    ImportPlan plan = plan_into(table, CurrentDatabaseSink::fields(), current_code_page(),
                                CurrentDatabaseSink::memo_limit());
    check_values(table, &plan);
    if (!preview(table, plan, shown_name, s.data_drive.str() + s.database.name.str())) return;
    transfer_frame(kTitle);
    CurrentDatabaseSink sink;
    const TransferResult r =
        import_records(table, plan, sink, progress_line(12, "Records added :"));
    // Writes what the last full batch of 512 left over: 1300 records leave 276 for this call. It
    // is called explicitly because the destructor would drop the message.
    const std::string committed = sink.commit();
    if (!committed.empty()) show_problem(committed);
    finished(r, "the records before the stop were added");
    leave_transfer(true);
}

}  // namespace qb::transfer

/*
 * Lets the user export the open database and reports how it went. The source is opened once and
 * stays open while a loop goes from the format menu through the options to the export and its
 * outcome, then back to the menu. Backing out of an option or refusing to replace a file also
 * returns to the menu, and Esc there leaves the program. Paths are resolved and checked before the
 * export starts, so the export itself receives host paths ready to use.
 */
#include "transfer/screens/export_screen.h"

#include <string>
#include <vector>

#include "platform/session.h"
#include "transfer/export.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"

namespace qb::transfer {
namespace {

constexpr std::string_view kTitle = "E x p o r t   D a t a";
constexpr int kNameWidth = 40;

// The order matters: run_export_program casts the chosen position straight to ExportFormat. kHelp
// follows the same order.
const std::vector<std::string> kFormats = {"CSV Text File", "SQLite Database",
                                           "Database Copy (dBASE III)"};
const std::vector<std::string> kHelp = {
    "Comma-separated values with a header row, for spreadsheets and other programs",
    "A table in an SQLite database file",
    "A plain dBASE III data file (and memo file) of the records"};
const std::vector<std::string> kSeparators = {"Comma", "Semicolon", "Tab", "Pipe |"};
// Runs parallel to kSeparators: choosing Semicolon gives position 1 and so ';'. A new separator
// must be added to both lists at the same position.
constexpr char kSeparatorChars[] = {',', ';', '\t', '|'};

std::string extension_for(ExportFormat format) {
    switch (format) {
        case ExportFormat::sqlite:
            return ".DB";
        case ExportFormat::dbase:
            return ".DBF";
        // CSV leaves the switch and shares the final return, which also gives a value for anything
        // the cases do not name.
        case ExportFormat::csv:
            break;
    }
    return ".CSV";
}

void draw_header(const SourceDatabase& source, const CurrentFiles& files) {
    // Drawing the frame clears the screen, so each new round of ask_options starts without the
    // remains of the previous one.
    transfer_frame(kTitle);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1, "Database : ");
    ui::set_colour(ui::value_colour());
    ui::print(files.shown);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 30, "Records : ");
    ui::set_colour(ui::value_colour());
    ui::print(std::to_string(source.record_count()));
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 50, "Code page : ");
    ui::set_colour(ui::value_colour());
    ui::print(codepage::language_byte_text(source.language_byte()));
    ui::set_colour(ui::screen_normal());
}

// The options of one export; false on Esc.
bool ask_options(ExportFormat format, const SourceDatabase& source, const CurrentFiles& files,
                 ExportOptions* options, std::string* dos_name, std::string* host,
                 std::string* memo_host) {
    const SessionRecord& s = platform::session();
    options->format = format;
    // The suggested name is the database's own with the format's extension. It lives outside the
    // loop, so a refused name comes back for editing instead of being lost.
    std::string typed = s.database.name.str() + extension_for(format);
    for (;;) {
        draw_header(source, files);
        if (!enter_name(6, "Export to   : ", kNameWidth, typed, &typed)) return false;
        std::string problem = host_path_of(typed, true, dos_name, host);
        if (problem.empty() && format == ExportFormat::dbase) {
            // The size test comes first because size() - 4 is unsigned and would wrap round for a
            // shorter name.
            const bool dbf =
                dos_name->size() > 4 && dos_name->substr(dos_name->size() - 4) == ".DBF";
            std::string memo_dos;
            if (!dbf) {
                problem = "A dBASE III copy is a .DBF file";
            } else if (*host == files.dbf) {
                // Comparing host paths rather than typed names catches the open database whether
                // or not a drive or folder was typed.
                problem = "That is the database itself";
            } else {
                // The memo file sits beside the data file under the same stem: COPY.DBF gives
                // COPY.DBT. The other formats leave memo_host empty.
                problem = host_path_of(dos_name->substr(0, dos_name->size() - 4) + ".DBT", true,
                                       &memo_dos, memo_host);
            }
        }
        if (!problem.empty()) {
            show_problem(problem);
            continue;
        }
        break;
    }
    if (format == ExportFormat::csv) {
        const int separator = choose(8, "Separator   : ", kSeparators, 0);
        if (separator < 0) return false;
        options->separator = kSeparatorChars[separator];
    }
    if (format == ExportFormat::csv || format == ExportFormat::dbase) {
        // The labels and the page list must be asked for with the same flag, or the chosen
        // position would pick the wrong page: position 1 is cp437 when UTF-8 is offered and cp850
        // when it is not.
        const bool utf8 = format == ExportFormat::csv;
        const int page = choose(10, "Code page   : ", code_page_labels(utf8), 0);
        if (page < 0) return false;
        options->code_page = offered_code_pages(utf8)[static_cast<std::size_t>(page)];
    }
    if (format == ExportFormat::sqlite) {
        std::string table = s.database.name.str();
        if (!enter_name(8, "Table       : ", 30, table, &table)) return false;
        // A blank answer falls back to the database name, so the table always has a name.
        options->table_name = table.empty() ? s.database.name.str() : table;
    }
    // An existing SQLite file is kept and only the named table is replaced, so the question
    // differs. The default answer is N, and anything but yes returns to the format menu.
    if (host_file_exists(*host)) {
        ui::set_colour(ui::message_highlight());
        ui::clear_line(24);
        ui::print_at(24, 1,
                     format == ExportFormat::sqlite ? *dos_name + " exists.  Replace the table " +
                                                          options->table_name + " in it? "
                                                    : *dos_name + " exists.  Replace it? ");
        const char answer = ui::ask_yes_no("N");
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        if (answer != ui::kAnswerYes) return false;
    }
    return true;
}

// A failed or stopped run shows only its message. The counts below are printed only after a
// finished run.
void show_outcome(const TransferResult& r, const std::string& dos_name) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    if (r.outcome == TransferResult::Outcome::failed) {
        show_problem(r.message);
        return;
    }
    if (r.outcome == TransferResult::Outcome::stopped) {
        show_problem("Export stopped: " + dos_name + " was not written");
        return;
    }
    ui::set_colour(ui::screen_highlight());
    ui::print_at(14, 1, std::to_string(r.records) + " records exported to " + dos_name);
    // The row advances only when a line is printed, so the unreadable memo line moves up to row 15
    // if no characters were lost.
    int row = 15;
    if (r.lost_characters > 0)
        ui::print_at(row++, 1,
                     std::to_string(r.lost_characters) +
                         " characters had no place in the code page: written as ?");
    if (r.unreadable > 0)
        ui::print_at(row++, 1,
                     std::to_string(r.unreadable) + " memo texts could not be read: written empty");
    ui::locate(25, 1);
    ui::press_enter();
}

}  // namespace

void run_export_program() {
    const CurrentFiles files = current_files();
    SourceDatabase source;
    const std::string problem =
        files.dbf.empty() ? "The database file is not there" : source.open(files.dbf, files.dbt);
    if (!problem.empty()) {
        transfer_frame(kTitle);
        show_problem(problem);
        // The code relies on leave_transfer not coming back; otherwise the loop would start with a
        // source that did not open.
        leave_transfer(false);
    }
    for (;;) {
        const int choice = letter_menu(kTitle, kFormats, kHelp);
        if (choice < 0) leave_transfer(false);
        const auto format = static_cast<ExportFormat>(choice);
        // Made anew in each round, so an abandoned choice leaves no options or paths behind for
        // the next export.
        ExportOptions options;
        std::string dos_name, host, memo_host;
        if (!ask_options(format, source, files, &options, &dos_name, &host, &memo_host)) continue;
        const TransferResult r = export_records(source, host, memo_host, dos_name, options,
                                                progress_line(12, "Records read :"));
        show_outcome(r, dos_name);
    }
}

}  // namespace qb::transfer

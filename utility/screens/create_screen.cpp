// QXCREATE: option 0 creates a new database from a field table the user types; option 9
// reconfigures the current one (the same table, filled with its structure), after a preview of
// what the change would cut or lose for the records on file.
#include <sys/stat.h>
#include <algorithm>

#include "platform/clock.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "records/database_name.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/prompts.h"
#include "ui/sound.h"
#include "utility/field_list.h"
#include "utility/screens/current_database.h"
#include "utility/screens/utility_screens.h"

namespace qb::utility {
namespace {

constexpr int kReconfigureOption = 9;
constexpr int kFirstRow = 6;
// The table takes screen rows 6 to 19, which leaves row 21 for typing and row 22 for the command
// line.
constexpr int kRowsPerPage = 14;
constexpr int kEditRow = 21;

// The source travels with the row, so inserts and deletes cannot mix up the old fields. Change
// replaces only `field`, which is why a renamed field still receives its old values.
struct Row {
    FieldDef field;
    int source = 0;  // the field of the database on file it comes from (reconfigure), 0 = new
};

// The text is first widened, then cut, so the result is exactly `width` long: "AB" in 4 gives two
// trailing blanks, and 12 letters in 10 lose the last two.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text.substr(0, width);
}

// 7 in a width of 6 gets five blanks in front. A number longer than the width is printed whole;
// the comparison also keeps the unsigned subtraction from wrapping.
std::string number_right(int n, std::size_t width) {
    std::string t = std::to_string(n);
    return std::string(width > t.size() ? width - t.size() : 0, ' ') + t;
}

void draw_table(std::string_view title, const std::string& name, const std::vector<Row>& rows,
                int first) {
    transfer::transfer_frame(title);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1, "Database : ");
    ui::set_colour(ui::value_colour());
    ui::print(name);
    int length = 0;
    for (const Row& r : rows) length += r.field.width;
    ui::set_colour(ui::screen_highlight());
    ui::print_at(
        3, 30,
        "Fields : " + std::to_string(rows.size()) + "   Record length : " + std::to_string(length));
    ui::print_at(5, 1, "Number  Name        Type  Width  Decimals");
    ui::set_colour(ui::screen_normal());
    // Ends at the page or the table, whichever comes first. With 20 fields and first = 14, the
    // numbers 15 to 20 appear on screen rows 6 to 11.
    for (int i = 0; i < kRowsPerPage && first + i < static_cast<int>(rows.size()); ++i) {
        const FieldDef& f = rows[static_cast<std::size_t>(first + i)].field;
        ui::print_at(kFirstRow + i, 1,
                     number_right(first + i + 1, 6) + "  " + padded(f.name.str(), 10) + "  " +
                         std::string(1, f.type) + "     " + number_right(f.width, 5) + "  " +
                         (f.type == 'N' ? number_right(f.decimals, 8) : std::string()));
    }
    ui::locate(23, 1);
    ui::print_at(22, 1, "A Add  I Insert  C Change  D Delete  PgUp/PgDn Pages  F10 Done");
    ui::locate(25, 1);
    ui::key_legend("Esc", "Main Menu");
}

// One entry on the edit row; false on Esc.
bool entry(int column, std::string_view label, int width, std::string_view initial,
           std::string* out) {
    ui::set_colour(ui::screen_normal());
    ui::print_at(kEditRow, column, label);
    ui::locate(kEditRow, column + static_cast<int>(label.size()));
    const ui::FieldEntry e = ui::enter_field_until_done(width, initial);
    // `*out` is left alone on Esc. Otherwise it gets the text trimmed and in capitals, so a typed
    // "n" compares equal to 'N' in edit_field.
    if (ui::is_escape(e.key)) return false;
    *out = qb::upper(qb::trimmed(e.text));
    return true;
}

// Gives 0 to 999, or -1 for an empty text, more than three characters or a non-digit. These checks
// come first so that std::stoi cannot throw.
int parse_count(const std::string& text) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

// Edits one field on the edit row; false when the user gave up with Esc.
bool edit_field(FieldDef* f) {
    // The answers are collected in locals and `*f` is assigned only at the end, so Esc at any
    // prompt leaves the field as it was.
    std::string name, type, width, decimals;
    ui::clear_line(kEditRow);
    if (!entry(1, "Name : ", 10, f->name.view(), &name)) return false;
    if (!entry(20, "Type (C N D L M) : ", 1, std::string(1, f->type == 0 ? 'C' : f->type), &type))
        return false;
    const char t = type.empty() ? ' ' : type[0];
    // The width follows from the type unless it is C or N, which ask for it; decimals are asked
    // for N only and are otherwise 0.
    int w = implied_width(t);
    int d = 0;
    if (t == 'C' || t == 'N') {
        if (!entry(43, "Width : ", 3, f->width == 0 ? "" : std::to_string(f->width), &width))
            return false;
        w = parse_count(width);
    }
    if (t == 'N') {
        if (!entry(57, "Decimals : ", 2, std::to_string(f->decimals), &decimals)) return false;
        d = parse_count(decimals);
    }
    FieldDef edited;
    edited.name = name.substr(0, 11);
    edited.type = t;
    // Clamped before the cast, which would otherwise wrap: 300 would turn into 44.
    edited.width = static_cast<std::uint8_t>(std::clamp(w, 0, 255));
    edited.decimals = static_cast<std::uint8_t>(std::clamp(d, 0, 255));
    // A count that could not be parsed is -1 and no longer visible after the clamp, so the width
    // is set to 0 and the field is left to the structure_error check that edit_table makes next.
    if (w < 0 || d < 0) edited.width = 0;
    *f = edited;
    return true;
}

// The number typed after a command letter, 1..count; 0 on Esc or a number outside.
int ask_number(std::string_view what, int count) {
    std::string text;
    ui::clear_line(kEditRow);
    if (!entry(1, std::string(what) + " field number : ", 3, "", &text)) return 0;
    // parse_count's -1 for a blank or bad entry fails the range test as well, so it cancels just
    // like Esc.
    const int n = parse_count(text);
    return n >= 1 && n <= count ? n : 0;
}

std::vector<FieldDef> fields_of(const std::vector<Row>& rows) {
    std::vector<FieldDef> out;
    for (const Row& r : rows) out.push_back(r.field);
    return out;
}

// The table editor; false when the user left it with Esc.
bool edit_table(std::string_view title, const std::string& name, std::vector<Row>* rows) {
    const SessionRecord& s = platform::session();
    // Zero-based index of the first row shown, kept a multiple of 14 by every branch that changes
    // it.
    int first = 0;
    for (;;) {
        draw_table(title, name, *rows, first);
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) ui::leave_by_main_menu_key();
        if (ui::is_escape(key)) return false;
        const int count = static_cast<int>(rows->size());
        if (ui::is_key(key, s.keys.page_down)) {
            // Moves on only if a row exists there: with 14 rows there is no second page, with 15
            // the next one starts at index 14.
            if (first + kRowsPerPage < count) first += kRowsPerPage;
            continue;
        }
        if (ui::is_key(key, s.keys.page_up)) {
            first = std::max(0, first - kRowsPerPage);
            continue;
        }
        if (ui::is_f10(key)) {
            // Add and Change check one field by itself; here the rows are checked together as a
            // structure, and this is the only way out that returns true.
            const std::string error = structure_error(fields_of(*rows));
            if (error.empty()) return true;
            show_message(error);
            continue;
        }
        // A key of more than one byte is no command letter; it becomes 0 and ends at the buzzer.
        const char c = key.size() == 1 ? qb::upper(key[0]) : 0;
        if (c == 'A' || c == 'I') {
            if (count >= static_cast<int>(kMaxFields)) {
                show_message("A database has at most 128 fields");
                continue;
            }
            int at = count;
            if (c == 'I') {
                // A cancelled number gives 0, hence -1 here. In an empty table no number is in
                // range, so the first field has to come from A.
                at = ask_number("Insert before", count) - 1;
                if (at < 0) continue;
            }
            Row row;
            if (!edit_field(&row.field)) continue;
            if (std::string e = structure_error({row.field}); !e.empty()) {
                // Shows only what follows the first colon and blank, so "X: bad" would appear as
                // "bad".
                show_message(e.substr(e.find(':') + 2));
                continue;
            }
            rows->insert(rows->begin() + at, row);
            // Turns to the page that holds the new row: a 15th field has at = 14 and gives first =
            // 14, while at = 30 gives 28.
            if (at >= first + kRowsPerPage) first = at - at % kRowsPerPage;
        } else if (c == 'C') {
            const int n = ask_number("Change", count);
            if (n == 0) continue;
            // A copy is edited and stored only after it passes the check, so a refused change
            // leaves the row untouched.
            FieldDef f = (*rows)[static_cast<std::size_t>(n - 1)].field;
            if (!edit_field(&f)) continue;
            if (std::string e = structure_error({f}); !e.empty()) {
                show_message(e.substr(e.find(':') + 2));
                continue;
            }
            (*rows)[static_cast<std::size_t>(n - 1)].field = f;
        } else if (c == 'D') {
            const int n = ask_number("Delete", count);
            if (n == 0) continue;
            rows->erase(rows->begin() + (n - 1));
            // Steps back when the delete emptied the page shown: from 15 rows with first = 14, one
            // delete leaves 14 rows and first returns to 0.
            if (first >= static_cast<int>(rows->size()) && first > 0) first -= kRowsPerPage;
        } else {
            ui::low_buzz();
        }
    }
}

bool file_exists(const DatabaseLocation& db, const char* ext) {
    struct stat st {};
    // lstat does not follow links, so a dangling link also counts as an existing file.
    return ::lstat(db.path(ext).c_str(), &st) == 0;
}

[[noreturn]] void create_new() {
    SessionRecord& s = platform::session();
    constexpr std::string_view kTitle = "C r e a t e   D a t a b a s e";
    // Kept outside the loop, so a refused name is handed back to the prompt on the next try.
    std::string name;
    for (;;) {
        transfer::transfer_frame(kTitle);
        ui::set_colour(ui::screen_normal());
        ui::print_at(8, 1, "A database name is 1 to 8 letters A-Z, digits 0-9 or $.");
        if (!transfer::enter_name(6, "Name of the new Database : ", 8, name, &name))
            back_to_main_menu(false);
        if (!is_database_name(name)) {
            show_message("Illegal Name!  " + name + " breaks the rules for a database name");
            continue;
        }
        const DatabaseLocation db = location_named(name);
        if (db.folder.empty()) {
            show_message("The data folder cannot be used");
            back_to_main_menu(false);
        }
        // One of the three is enough to refuse the name, so a stray memo or settings file is not
        // taken over by the new database.
        if (file_exists(db, "DBF") || file_exists(db, "DBT") || file_exists(db, "DRF")) {
            show_message("Duplicate Name!  " + name + " exists already");
            continue;
        }
        break;
    }
    // Declared outside the loop so that a failed create returns to the table with the typed fields
    // still in it.
    std::vector<Row> rows;
    for (;;) {
        if (!edit_table(kTitle, name, &rows)) back_to_main_menu(false);
        const DatabaseLocation db = location_named(name);
        const engine::Status st = create_database(db, fields_of(rows), s.colours, platform::now());
        if (!st.ok()) {
            show_message(st.message);
            continue;
        }
        // The new database becomes the current one: QXMAIN opens it.
        release_database();
        // Set after the release and only after a successful create, so until then the session
        // keeps naming its previous database.
        s.database.name = name;
        back_to_main_menu(true);
    }
}

bool show_preview(const CopyPreview& preview, std::uint32_t records) {
    transfer::transfer_frame("R e c o n f i g u r e   D a t a b a s e");
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1,
                 "Records on file : " + std::to_string(records) +
                     "    Memo texts to move : " + std::to_string(preview.memos));
    ui::set_colour(ui::screen_normal());
    int row = 5;
    if (!preview.loses_data()) {
        ui::print_at(row++, 1, "No value on file is cut or lost by the new structure.");
    } else {
        ui::set_colour(ui::message_highlight());
        ui::print_at(row++, 1, "The new structure loses data of the records on file:");
        ui::set_colour(ui::screen_normal());
        for (const std::string& line : preview.lines()) {
            // Losses fill rows 6 to 20. If there is a sixteenth, row 21 gets the dots, which keeps
            // row 22 free for the question.
            if (row > 20) {
                ui::print_at(row, 1, "...");
                break;
            }
            ui::print_at(row++, 1, line.substr(0, 79));
        }
    }
    ui::print_at(22, 1, "Reconfigure the database?  ");
    // Only Yes goes ahead; Esc counts as a refusal.
    return ui::ask_yes_no("") == ui::kAnswerYes;
}

[[noreturn]] void reconfigure() {
    SessionRecord& s = platform::session();
    constexpr std::string_view kTitle = "R e c o n f i g u r e   D a t a b a s e";
    const DatabaseLocation db = current_location();
    if (db.name.empty() || db.folder.empty()) {
        transfer::transfer_frame(kTitle);
        show_message("No database is open");
        back_to_main_menu(false);
    }
    std::vector<Row> rows;
    // The session's field array is used from index 1, so `i` is also the old field number a
    // CopyPlan expects. Deleting the second of three fields and adding one gives the sources 1, 3,
    // 0.
    for (int i = 1; i <= s.database.field_count; ++i) rows.push_back({s.database.fields[i], i});
    for (;;) {
        if (!edit_table(kTitle, s.data_drive.str() + db.name, &rows)) back_to_main_menu(false);
        // Built from the rows' sources and not by plan_by_name, which would lose the values of a
        // renamed field.
        CopyPlan plan;
        for (const Row& r : rows) {
            plan.fields.push_back(r.field);
            plan.source.push_back(r.source);
        }
        // The session must let go of the files first: recover_database does nothing for files a
        // session holds, and restructure_database refuses them. From here on each return to the
        // menu passes true, as in create_new after its release.
        release_database();
        OpenDatabase open;
        CopyPreview preview;
        engine::Status st = recover_database(db);
        if (st.ok()) st = open_database(db, false, &open);
        // The default options count deleted records too, matching the rewrite below, which leaves
        // skip_deleted false.
        if (st.ok()) st = preview_copy(*open.dbf, open.dbt.get(), plan, {}, &preview);
        // dbf is null when the recovery or the open failed, so it is tested before the count is
        // read.
        const std::uint32_t records = open.dbf ? open.dbf->record_count() : 0;
        // Closed before the question is asked, so the rewrite can open and replace the files
        // itself.
        open = OpenDatabase{};
        if (!st.ok()) {
            show_message("Cannot read the database: " + st.message);
            back_to_main_menu(true);
        }
        if (!show_preview(preview, records)) back_to_main_menu(true);
        ui::print_at(23, 1, "Keep a backup of the old files?  ");
        const char backup = ui::ask_yes_no("Y");
        // Esc here abandons the whole reconfigure, whereas No only declines the backup.
        if (backup == ui::kAnswerEscape) back_to_main_menu(true);
        RestructureOptions options;
        options.keep_backup = backup == ui::kAnswerYes;
        options.progress = rewrite_progress(24);
        RestructureResult result;
        st = restructure_database(db, plan, options, &result);
        if (!st.ok()) {
            show_message("Not reconfigured: " + st.message + "; the database is as it was");
            back_to_main_menu(true);
        }
        transfer::transfer_frame(kTitle);
        ui::set_colour(ui::screen_highlight());
        ui::print_at(6, 1,
                     "The database has its new structure: " + std::to_string(result.records_after) +
                         " records.");
        int row = 8;
        for (const std::string& n : result.indexes_rebuilt)
            ui::print_at(row++, 1, "Rebuilt index " + n);
        for (const std::string& n : result.indexes_dropped)
            if (row < 22) ui::print_at(row++, 1, "Dropped from the index list: " + n.substr(0, 50));
        ui::set_colour(ui::screen_normal());
        ui::locate(24, 1);
        ui::press_enter();
        // Every path through the body ends in a return to the menu, so the loop does not come
        // round again.
        back_to_main_menu(true);
    }
}

}  // namespace

void run_create_program() {
    // reconfigure does not return, so create_new is reached for every option other than 9.
    if (platform::session().module_option == kReconfigureOption) reconfigure();
    create_new();
}

}  // namespace qb::utility

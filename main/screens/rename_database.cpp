/*
 * Renames the open database from a screen that lists the existing names. The typed name is checked
 * while the database is still open, so a refusal or Esc goes straight back to the main menu. Once
 * the database has been closed, every path clears handover_code and returns restart, which makes
 * the start-up sequence open it again. The session's database name is the shared state that
 * decides which one is opened, so it has to agree with the data file on disk.
 */
#include "main/screens/rename_database.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/database_open.h"
#include "framework/error_report.h"
#include "framework/handover.h"
#include "main/logic/database_name.h"
#include "main/logic/directory_pages.h"
#include "main/logic/side_files.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

// The offset is the list position of the first name shown, so cell k holds names[offset + k].
// names_on_page limits k, which keeps a short last page from reading past the end of the list.
void draw_name_page(const std::vector<std::string>& names, int offset) {
    const SessionRecord& s = platform::session();
    ui::set_colour(ui::screen_normal());
    for (int row = 3; row <= 22; ++row) ui::clear_line(row);
    ui::clear_line(25);
    int count = static_cast<int>(names.size());
    ui::set_colour(ui::screen_highlight());
    if (count == 0) {
        ui::print_at(6, 1, "No Database Files!");
        ui::print_at(7, 1, "Directory : " + s.data_drive.str() + s.data_dir.str());
    }
    ui::locate(25, 1);
    // A paging key is named only when there is a page in that direction.
    if (has_page_before(offset)) ui::key_legend("PgUp", "Prev Page   ");
    if (has_page_after(count, offset, kRenamePageSize)) ui::key_legend("PgDn", "Next Page");
    ui::set_colour(ui::screen_highlight());
    int shown = names_on_page(count, offset, kRenamePageSize);
    for (int k = 0; k < shown; ++k) {
        CellPosition at = rename_position(k);
        ui::print_at(at.row, at.column, names[offset + k]);
    }
    ui::rule_line();
    ui::title_bar("R e n a m e   D a t a b a s e");
}

// Waits for Enter, so the message is read before the caller redraws or leaves the screen.
void refuse(std::string_view message) {
    ui::beep();
    ui::set_colour(ui::message_highlight());
    ui::clear_line(25);
    ui::print_at(25, 1, message);
    ui::press_enter();
}

// Asks for the new name on row 24, paging the name list on PgUp and PgDn.  Returns "" for Esc.
std::string ask_new_name(const std::vector<std::string>& names) {
    const SessionRecord& s = platform::session();
    int offset = 0;
    int count = static_cast<int>(names.size());
    draw_name_page(names, offset);
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        ui::print_at(24, 1, "Enter new name for Database " + s.database.name.str() + " : ");
        // Eight characters is the longest base name of a DOS file.
        ui::FieldEntry entry = ui::enter_field(8, "");
        if (ui::is_escape(entry.key)) return {};
        if (ui::is_key(entry.key, s.keys.page_up) || ui::is_key(entry.key, s.keys.page_down)) {
            // Paging back stops at the first name: with a page size of 60, an offset of 30 would
            // give -30 and becomes 0.
            offset = ui::is_key(entry.key, s.keys.page_up) ? std::max(offset - kRenamePageSize, 0)
                                                           : rename_page_ahead(count, offset);
            draw_name_page(names, offset);
            // Text typed before a paging key is dropped, since the field starts empty again.
            continue;
        }
        // Enter on an empty field comes back as one blank, because the empty string already means
        // Esc to the caller.
        if (entry.key == std::string(1, '\r')) return entry.text.empty() ? " " : entry.text;
        ui::beep();
    }
}

// Handed to rename_database_files as its callback for a file whose new name is taken. It pauses
// for a time instead of waiting for a key, then clears the row, so the work goes on without an
// answer.
void warn_cannot_rename(const std::string& old_file) {
    ui::set_colour(ui::message_highlight());
    ui::clear_line(24);
    ui::print_at(24, 1, "Cannot rename " + old_file + "  File already exists.");
    ui::timed_wait(2);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
}

}  // namespace

Flow rename_current_database() {
    SessionRecord& s = platform::session();
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    std::unique_ptr<DataFolder> folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    std::vector<std::string> names = scan_database_names(*folder);
    std::string typed = ask_new_name(names);
    if (typed.empty()) return Flow::main_menu;
    std::string old_name = s.database.name.str();
    std::string new_name = typed_database_name(typed);
    // An unchanged name also ends here, before the duplicate check, which would otherwise find the
    // database's own entry in the list.
    if (new_name.empty() || new_name == old_name) return Flow::main_menu;
    // The list holds at most 200 names, so the data file itself is asked as well.
    bool taken = std::find(names.begin(), names.end(), new_name) != names.end() ||
                 folder->exists(new_name + ".DBF");
    if (taken) {
        refuse("Duplicate Name!   ");
        return Flow::main_menu;
    }
    if (!is_database_name(new_name)) {
        refuse("Illegal Name!     ");
        return Flow::main_menu;
    }
    // The files have to be closed before they can be renamed. From here on the main menu has no
    // open database to show, so only restart may be returned.
    db::close_database();
    // Another session working on it would lose its files under its feet: it stays as it is,
    // and opens again here as before.
    if (folder->in_use_elsewhere(old_name + ".DBF")) {
        refuse("Database " + old_name + " is open in another session: not renamed  ");
        // A code other than 0 would make start_up return at once and leave the database closed.
        s.handover_code = 0;
        framework::make_program_directory_current();
        return Flow::restart;
    }
    // Set before the renaming starts. If only a side file fails, the new name stays, because it is
    // the one the data file now has.
    s.database.name = new_name;
    RenameResult result = rename_database_files(*folder, old_name, new_name, warn_cannot_rename);
    if (result.error != 0) {
        // The data file kept its old name when its own rename failed; so does the session.
        if (result.failed_file == old_name + ".DBF") s.database.name = old_name;
        s.handover_code = 0;
        framework::report_error(result.error, 0);
    }
    s.handover_code = 0;
    framework::make_program_directory_current();
    return Flow::restart;
}

}  // namespace qb::qxmain

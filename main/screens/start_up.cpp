/*
 * Gets a database open and then alternates between start-up and main menu for the rest of the
 * session. The session's handover_code steers it: 0 runs the full sequence of checking the
 * location, choosing a name and opening the database, while any other value goes straight to the
 * menu. A name that fails to open is cleared, which sends the user back to choosing. Running out
 * of databases leads to a notice from which the location can be changed or a module started.
 */
#include "main/screens/start_up.h"

#include "db/database_open.h"
#include "db/open_services.h"
#include "db/settings_save.h"
#include "framework/handover.h"
#include "framework/module_start.h"
#include "framework/settings_files.h"
#include "main/logic/side_files.h"
#include "main/screens/database_directory.h"
#include "main/screens/database_options.h"
#include "main/screens/drive_selection.h"
#include "main/screens/leave_system.h"
#include "main/screens/main_menu.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/dos_errors.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

void initialising_screen() {
    ui::titled_screen("I n i t i a l i z i n g");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Please Wait");
}

// Clears what the session remembers of the last database, so that no old counts or keys show while
// a new one is chosen. Index entries are numbered from 1 to kMaxIndexes.
void forget_database_contents() {
    SessionRecord& s = platform::session();
    DatabaseState& db = s.database;
    db.record_count = 0;
    db.field_count = 0;
    s.search_list_state = 0;
    for (int k = 1; k <= kMaxIndexes; ++k) {
        db.indexes[k].name.clear();
        db.indexes[k].compiled_key.clear();
        db.indexes[k].key_length = 0;
        db.indexes[k].key_type = 0;
    }
}

// The data location can be read when a file that is not there is reported as missing.
bool data_location_readable() {
    const SessionRecord& s = platform::session();
    std::string probe = s.data_drive.str() + s.data_dir.str() + "ZYXWVU";
    // The probe name is one not expected to exist. File not found proves that the directory itself
    // was reached, while another error, such as a missing path, counts as unreadable.
    int error = probe_file(probe);
    return error == 0 || error == platform::kDosFileNotFound;
}

void report_unreadable_location() {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::beep();
    ui::message_line("Error reading data base drive.", ui::MessageKind::notice);
    ui::locate(25, 1);
    ui::press_enter();
}

// Scans the disk afresh on each call, so a changed location is noticed.
bool has_databases() {
    const SessionRecord& s = platform::session();
    std::unique_ptr<DataFolder> folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    return !scan_database_names(*folder).empty();
}

// Step 6: a database name from the directory (the notice first while the location has none).
void choose_database() {
    SessionRecord& s = platform::session();
    for (;;) {
        // The notice returns after a change of location, and the scan is then repeated, as the new
        // place may be empty too.
        if (!has_databases()) {
            no_database_notice();
            continue;
        }
        DirectoryChoice choice = run_database_directory(DirectoryUse::select);
        // Leaving the directory without a choice starts over with the scan, so the function
        // returns only with a name set.
        if (!choice.chosen) continue;
        s.database.name = choice.name;
        return;
    }
}

// Steps 1 to 8; returns when the main menu is to be shown.
void start_up() {
    SessionRecord& s = platform::session();
    // Closing comes before the handover test, so files left open by another module are closed even
    // when the rest is skipped.
    framework::close_program_files();
    close_secondary_files();
    // Without a name there is no database to go back to, so the full sequence is forced.
    if (s.database.name.empty()) s.handover_code = 0;
    if (s.handover_code != 0) return;
    initialising_screen();
    forget_database_contents();
    if (!data_location_readable()) {
        // As after any path error, the drive's current directory stands in for the directory
        // that cannot be read; the user goes on to its directory (or the notice), where F4
        // changes the location and Esc leaves.
        report_unreadable_location();
        s.data_dir.clear();
        s.database.name.clear();
    }
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    for (;;) {
        if (s.database.name.empty()) {
            choose_database();
            // The flag is cleared only after a new choice; reopening the same database keeps it.
            // The complement is computed as an int, hence the cast back to 16 bits.
            s.session_flags &= static_cast<std::uint16_t>(~db::kRecordLimitToldFlag);
        }
        // Copied on each pass, because choose_database may have changed the location through F4.
        s.database.drive = s.data_drive.view();
        s.database.directory = s.data_dir.view();
        if (db::open_database()) break;
        // With the name empty, the next pass asks for another database instead of trying the same
        // one for ever.
        s.database.name.clear();
    }
    db::save_qx_config();
    // Marks the database as open, so the next start_up returns early until some screen sets the
    // code back to 0.
    s.handover_code = 1;
}

}  // namespace

void no_database_notice() {
    const SessionRecord& s = platform::session();
    for (;;) {
        ui::titled_screen("N o t i c e");
        ui::set_colour(ui::screen_highlight());
        ui::print_at(6, 1, "No Database Files!");
        ui::print_at(7, 1, "Directory : " + s.data_drive.str() + s.data_dir.str());
        ui::locate(25, 1);
        ui::key_legend("F3", "Import   ");
        ui::key_legend("F4", "Change Drive/Path   ");
        ui::key_legend("F5", "Create Database    ");
        ui::key_legend("ESC", "DOS ");
        // The inner loop only reads keys. Its break leads to the outer loop, which redraws the
        // notice after a module that could not be started has used the screen.
        for (;;) {
            std::string key = ui::read_key();
            if (ui::is_escape(key)) leave_system();
            if (ui::is_key(key, s.keys.f[4])) {
                select_drive_and_path();
                return;
            }
            if (ui::is_key(key, s.keys.f[3])) {
                start_table_module({"QXIMPORT", 0, framework::kStartDisk});
                break;
            }
            if (ui::is_key(key, s.keys.f[5])) {
                start_table_module({"QXCREATE", 0, framework::kDesignDisk});
                break;
            }
            ui::low_buzz();
        }
    }
}

void run_qxmain() {
    for (;;) {
        start_up();
        // A plain main_menu result keeps handover_code as it is, so an open database is not opened
        // again; other results force the full sequence.
        if (run_main_menu() == Flow::main_menu) continue;
        platform::session().handover_code = 0;
    }
}

}  // namespace qb::qxmain

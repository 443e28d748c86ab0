/*
 * Lets the user edit a drive and a path in two fields and stores them in the session only after
 * the location has passed a test. Edits go into a local Location, so Esc or a failure leaves the
 * session's values as they were. run_fields moves between the fields until Esc, F10 or a drive
 * error; select_drive_and_path then leaves, tests the location or starts again from the remembered
 * one. The data directory is made current at the start, and the program directory is made current
 * again on the way out.
 */
#include "main/screens/drive_selection.h"

#include "framework/error_report.h"
#include "framework/handover.h"
#include "main/logic/data_folder.h"
#include "main/logic/path_form.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/dos_errors.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

// Used for both the entry field and its repainting, which have to cover the same columns.
constexpr int kPathWidth = 64;

struct Location {
    std::string drive;  // "C:"
    std::string path;   // normalised, or "" for the drive's current directory
};

enum class Field { drive, path };

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

void draw_screen(const Location& at) {
    ui::titled_screen("D r i v e   S e l e c t i o n");
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Drive  : ");
    ui::set_colour(ui::screen_highlight());
    ui::print(at.drive.substr(0, 1));
    ui::set_colour(ui::screen_normal());
    ui::print_at(8, 1, "Path   : ");
    ui::set_colour(ui::screen_highlight());
    ui::print(at.path);
}

// Repaints a value after editing. The path is padded with blanks to the full field width, so a
// shorter path wipes out the end of a longer one.
void show_field_value(Field field, const Location& at) {
    ui::set_colour(ui::alternate_highlight());
    if (field == Field::drive) {
        ui::print_at(6, 10, at.drive.substr(0, 1));
    } else {
        std::string shown = at.path.substr(0, kPathWidth);
        shown.resize(kPathWidth, ' ');
        ui::print_at(8, 10, shown);
    }
}

// Recolours the first seven characters of the row, which hold the label without its colon, to show
// which field is being edited.
void mark_label(int row, ColourPair colour) {
    ui::scr_set_attr(ui::screen_fields(), row, 1, colour.foreground, colour.background, 7);
}

// Shows a failure on row 24 and waits; the caller restores the remembered location.
void show_failure(std::string_view text, bool with_location, const Location& at) {
    ui::beep();
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    ui::set_colour(with_location ? ui::message_normal() : ui::message_highlight());
    ui::print_at(24, 1, text);
    if (with_location) {
        ui::set_colour(ui::screen_highlight());
        ui::print(at.drive + at.path);
    }
    ui::locate(25, 1);
    ui::press_enter();
}

// The drive field; returns the key that ended it.  A new letter brings that drive's current
// directory as the path (false when the drive cannot tell it).
bool edit_drive(Location& at, std::string* key) {
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::locate(6, 10);
        ui::FieldEntry entry = ui::enter_field(1, at.drive.substr(0, 1));
        *key = entry.key;
        if (ui::is_escape(entry.key)) return true;
        // An emptied field becomes a blank, which sorts below 'A' and so gets the beep like a
        // digit would.
        const char letter = entry.text.empty() ? ' ' : upper(entry.text[0]);
        if (letter < 'A') {
            ui::beep();
            continue;
        }
        // Only a changed letter replaces the path: confirming C on drive C: keeps the path typed
        // so far, while D brings in the current directory of D:. The location is not touched until
        // that directory is known, so a failure leaves it whole.
        if (at.drive.empty() || letter != at.drive[0]) {
            std::string directory;
            if (current_directory_of(letter, &directory) != 0) return false;
            at.path = normalise_path(directory);
        }
        at.drive = std::string(1, letter) + ":";
        return true;
    }
}

void edit_path(Location& at, std::string* key) {
    ui::set_colour(ui::screen_normal());
    ui::locate(8, 10);
    ui::FieldEntry entry = ui::enter_field(kPathWidth, at.path);
    *key = entry.key;
    if (ui::is_escape(entry.key)) return;
    at.path = normalise_path(entry.text);  // an emptied path is the root
}

void show_help(Field field) {
    if (platform::session().help_mode == 0) return;
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::set_colour(ui::value_colour());
    ui::print_at(24, 1,
                 field == Field::drive ? "Select the drive of the Database you want"
                                       : "Select the path of the Database you want");
}

// Gives the user time to change disks before the location is tested. It is skipped when
// fixed_disk_flag is 1 and when the chosen drive is the one the program runs from.
void insert_disk_prompt(const Location& at) {
    const SessionRecord& s = platform::session();
    if (s.fixed_disk_flag == 1) return;
    if (!s.program_drive.empty() && s.program_drive.bytes[0] == at.drive[0]) return;
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(24, 1, "Insert new disk in drive : " + at.drive.substr(0, 1));
    ui::locate(25, 1);
    ui::press_enter();
}

// 0 when the location can be taken, else the error number that refuses it.
int test_location(Location& at) {
    at.path = normalise_path(at.path);
    int error = change_directory(at.drive, directory_to_enter(at.path));
    // Done before the error is looked at, so the program directory becomes current again whether
    // or not the change succeeded.
    framework::make_program_directory_current();
    if (error != 0) return platform::kDosAccessError;
    // The directory can be entered; now a small file is created and deleted there by its full
    // path, which does not depend on the current directory.
    error = create_and_delete(at.drive + at.path + "QX.TST");
    // Errors that still allow reading count as success, so a write-protected disk can be chosen.
    return location_error_accepted(error) ? 0 : error;
}

enum class Outcome { accepted, escaped, retry };

// Edits the two fields in turn, starting with the drive. Up, down and Enter all switch to the
// other field, since there are only two; any other key that ends an entry opens the same field
// again.
Outcome run_fields(Location& at, const Location& remembered) {
    Field field = Field::drive;
    for (;;) {
        show_help(field);
        int row = field == Field::drive ? 6 : 8;
        mark_label(row, ui::bar_colour());
        std::string key;
        if (field == Field::drive) {
            if (!edit_drive(at, &key)) {
                show_failure("Drive Error  ", false, at);
                // Edits made before the drive failed are dropped as well, including a changed
                // path.
                at = remembered;
                return Outcome::retry;
            }
        } else {
            edit_path(at, &key);
        }
        show_field_value(field, at);
        // A new drive letter may have replaced the path, so the path is repainted along with the
        // drive.
        if (field == Field::drive) show_field_value(Field::path, at);
        mark_label(row, ui::screen_normal());
        const SessionRecord& s = platform::session();
        if (ui::is_escape(key)) return Outcome::escaped;
        if (ui::is_f10(key)) return Outcome::accepted;
        if (ui::is_key(key, s.keys.up) || ui::is_key(key, s.keys.down) ||
            key == std::string(1, '\r')) {
            field = field == Field::drive ? Field::path : Field::drive;
        }
    }
}

}  // namespace

bool location_error_accepted(int error) {
    return error == 0 || error == platform::kDosFileNotFound ||
           error == platform::kDosWriteProtected || error == platform::kDosDiskFull ||
           error == platform::kDosTooManyFiles;
}

void enter_data_dir() {
    const SessionRecord& s = platform::session();
    std::string path = directory_to_enter(s.data_dir.view());
    // With no path to enter, the current drive is left alone too.
    if (path.empty()) return;
    if (change_directory(s.data_drive.view(), path) != 0) {
        framework::make_program_directory_current();
        framework::report_error(platform::kDosAccessError, 0);
    }
}

void enter_program_dir() {
    if (framework::make_program_directory_current() != 0)
        framework::report_error(platform::kDosAccessError, 0);
}

bool select_drive_and_path() {
    SessionRecord& s = platform::session();
    // Comes before the copy below because a failure clears data_dir, and the copy must see the
    // cleared value.
    enter_data_dir();
    Location at{trimmed(s.data_drive.view()), trimmed(s.data_dir.view())};
    // An empty data directory stands for the drive's current directory: show which one it is.
    std::string current;
    if (at.path.empty() && !at.drive.empty() && current_directory_of(at.drive[0], &current) == 0) {
        at.path = normalise_path(current);
    }
    // The fallback for every later failure. It is taken after the current directory was filled in,
    // so a retry shows that directory and not an empty path.
    const Location remembered = at;
    for (;;) {
        draw_screen(at);
        Outcome outcome = run_fields(at, remembered);
        if (outcome == Outcome::escaped) {
            enter_program_dir();
            return false;
        }
        if (outcome == Outcome::retry) continue;
        insert_disk_prompt(at);
        if (test_location(at) != 0) {
            // Copied before the reset, so that the message names the location that failed and not
            // the one restored.
            Location failed = at;
            at = remembered;
            show_failure("Error reading drive/path: ", true, failed);
            continue;
        }
        // The only place where the session takes the new location, reached after the test has
        // passed.
        s.data_drive = at.drive;
        s.data_dir = at.path;
        return true;
    }
}

}  // namespace qb::qxmain

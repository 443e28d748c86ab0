#include "main/screens/drive_selection.h"

#include "framework/error_report.h"
#include "framework/handover.h"
#include "main/logic/data_folder.h"
#include "main/logic/path_form.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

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
    plain_screen("D r i v e   S e l e c t i o n");
    locate(25, 1);
    key_legend("F10", "Continue");
    set_colour(screen_normal());
    print_at(6, 1, "Drive  : ");
    set_colour(screen_highlight());
    print(at.drive.substr(0, 1));
    set_colour(screen_normal());
    print_at(8, 1, "Path   : ");
    set_colour(screen_highlight());
    print(at.path);
}

void show_field_value(Field field, const Location& at) {
    set_colour(alternate_highlight());
    if (field == Field::drive) {
        print_at(6, 10, at.drive.substr(0, 1));
    } else {
        std::string shown = at.path.substr(0, kPathWidth);
        shown.resize(kPathWidth, ' ');
        print_at(8, 10, shown);
    }
}

void mark_label(int row, ColourPair colour) {
    scr_set_attr(screen_fields(), row, 1, colour.foreground, colour.background, 7);
}

// Shows a failure on row 24 and waits; the caller restores the remembered location.
void show_failure(std::string_view text, bool with_location, const Location& at) {
    beep();
    set_colour(screen_normal());
    clear_line(24);
    clear_line(25);
    set_colour(with_location ? message_normal() : message_highlight());
    print_at(24, 1, text);
    if (with_location) {
        set_colour(screen_highlight());
        print(at.drive + at.path);
    }
    locate(25, 1);
    press_enter();
}

// The drive field; returns the key that ended it.  A new letter brings that drive's current
// directory as the path (false when the drive cannot tell it).
bool edit_drive(Location& at, std::string* key) {
    for (;;) {
        set_colour(screen_normal());
        locate(6, 10);
        FieldEntry entry = enter_field(1, at.drive.substr(0, 1));
        *key = entry.key;
        if (entry.key == std::string(1, 27)) return true;
        char letter = entry.text.empty() ? ' ' : entry.text[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A') {
            beep();
            continue;
        }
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
    set_colour(screen_normal());
    locate(8, 10);
    FieldEntry entry = enter_field(kPathWidth, at.path);
    *key = entry.key;
    if (entry.key == std::string(1, 27)) return;
    at.path = normalise_path(entry.text);  // an emptied path is the root
}

void show_help(Field field) {
    if (session().help_mode == 0) return;
    set_colour(screen_normal());
    clear_line(24);
    set_colour(value_colour());
    print_at(24, 1,
             field == Field::drive ? "Select the drive of the Database you want"
                                   : "Select the path of the Database you want");
}

void insert_disk_prompt(const Location& at) {
    const SessionRecord& s = session();
    if (s.fixed_disk_flag == 1) return;
    if (!s.program_drive.empty() && s.program_drive.bytes[0] == at.drive[0]) return;
    set_colour(screen_normal());
    clear_line(24);
    clear_line(25);
    set_colour(screen_highlight());
    print_at(24, 1, "Insert new disk in drive : " + at.drive.substr(0, 1));
    locate(25, 1);
    press_enter();
}

// 0 when the location can be taken, else the error number that refuses it.
int test_location(Location& at) {
    at.path = normalise_path(at.path);
    int error = change_directory(at.drive, directory_to_enter(at.path));
    make_program_directory_current();
    if (error != 0) return kErrorPath;
    error = create_and_delete(at.drive + at.path + "QX.TST");
    return location_error_accepted(error) ? 0 : error;
}

enum class Outcome { accepted, escaped, retry };

Outcome run_fields(Location& at, const Location& remembered) {
    Field field = Field::drive;
    for (;;) {
        show_help(field);
        int row = field == Field::drive ? 6 : 8;
        mark_label(row, bar_colour());
        std::string key;
        if (field == Field::drive) {
            if (!edit_drive(at, &key)) {
                show_failure("Drive Error  ", false, at);
                at = remembered;
                return Outcome::retry;
            }
        } else {
            edit_path(at, &key);
        }
        show_field_value(field, at);
        if (field == Field::drive) show_field_value(Field::path, at);
        mark_label(row, screen_normal());
        const SessionRecord& s = session();
        if (key == std::string(1, 27)) return Outcome::escaped;
        if (is_f10(key)) return Outcome::accepted;
        if (is_key(key, s.keys.up) || is_key(key, s.keys.down) || key == std::string(1, '\r')) {
            field = field == Field::drive ? Field::path : Field::drive;
        }
    }
}

}  // namespace

bool location_error_accepted(int error) {
    return error == 0 || error == kErrorFileNotFound || error == kErrorWriteProtected ||
           error == kErrorDiskFull || error == kErrorDirectoryFull;
}

void enter_data_dir() {
    const SessionRecord& s = session();
    std::string path = directory_to_enter(s.data_dir.view());
    if (path.empty()) return;
    if (change_directory(s.data_drive.view(), path) != 0) {
        make_program_directory_current();
        report_error(kErrorPath, 0);
    }
}

void enter_program_dir() {
    if (make_program_directory_current() != 0) report_error(kErrorPath, 0);
}

bool select_drive_and_path() {
    SessionRecord& s = session();
    enter_data_dir();
    Location at{trimmed(s.data_drive.view()), trimmed(s.data_dir.view())};
    // An empty data directory stands for the drive's current directory: show which one it is.
    std::string current;
    if (at.path.empty() && !at.drive.empty() && current_directory_of(at.drive[0], &current) == 0) {
        at.path = normalise_path(current);
    }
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
            Location failed = at;
            at = remembered;
            show_failure("Error reading drive/path: ", true, failed);
            continue;
        }
        s.data_drive = at.drive;
        s.data_dir = at.path;
        return true;
    }
}

}  // namespace qb::qxmain

// The destination screens: Screen / Printer / File, the output file's drive, directory and name,
// and the overwrite check.
#include <string>

#include "framework/error_report.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/session.h"
#include "print/output.h"
#include "print/print_screens.h"
#include "print/printer_driver.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::printing {
namespace {

const std::string kEsc(1, 27);
const std::string kEnter(1, '\r');

// The prompts start in column 1 and are 30 characters long, so all three values begin in column
// 31.
constexpr int kDriveColumn = 31;
constexpr int kDirectoryWidth = 50;
constexpr int kNameWidth = 12;

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Runs before every showing of the destination menu, so whatever was typed on a file screen left
// with Esc is dropped. Only the first letter of the data drive is used, with "C:" when there is
// none.
void set_defaults() {
    const SessionRecord& s = platform::session();
    OutputState& out = output();
    out.drive = s.data_drive.empty() ? "C:" : std::string(1, s.data_drive.view()[0]) + ":";
    out.directory = s.data_dir.str();
    out.file_name = "QX.LST";
}

enum class Choice { screen, printer, file, none };

Choice run_destination_menu(std::string_view title) {
    ui::titled_screen(std::string(title) + "  P r i n t   D e s t i n a t i o n");
    ui::ScreenFields fields = ui::screen_fields();
    ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    const char* items[] = {"Screen", "Printer", "File"};
    for (int i = 0; i < 3; ++i) {
        ui::scr_write_initial(fields, 6 + 2 * i, 27, normal.foreground, normal.background,
                              high.foreground, high.background, items[i]);
    }
    // The bar has to match the items drawn above: rows 6, 8 and 10 from column 27, and 7 columns
    // wide for "Printer", the longest. Letters and help lines follow the same order as the items.
    ui::MenuSpec spec;
    spec.first_row = 6;
    spec.row_step = 2;
    spec.first_column = 27;
    spec.item_count = 3;
    spec.bar_width = 7;
    spec.letters = "SPF";
    spec.flags = ui::kMenuLetters | ui::kMenuBarWidth;
    spec.help_lines = {"Output to the screen", "Output to the printer",
                       "Output to a file, using currently selected printer control codes"};
    for (;;) {
        ui::MenuResult result = run_menu(spec);
        if (result.choice.empty() && result.key == kEsc) return Choice::none;
        // A single typed character decides by itself. With anything else letter is 0 and the item
        // number decides. A wrong letter therefore beeps and shows the menu again, even if the bar
        // stands on a valid item.
        char letter = result.choice.size() == 1 ? upper(result.choice[0]) : 0;
        int number = result.choice_number;
        if (letter == 'S' || (letter == 0 && number == 1)) return Choice::screen;
        if (letter == 'P' || (letter == 0 && number == 2)) return Choice::printer;
        if (letter == 'F' || (letter == 0 && number == 3)) return Choice::file;
        ui::beep();
    }
}

// ---- File-name screen ------------------------------------------------------------------------

// The stored form of a typed directory: blanks off both ends, capitals, "\" at both ends.
std::string normalised_directory(std::string_view typed) {
    std::string text = trimmed(typed);
    for (char& c : text) c = upper(c);
    // Handled first because front() and back() need a non-empty text. A lone "\" passes both tests
    // below and stays single, while "temp\out" becomes "\TEMP\OUT\".
    if (text.empty()) return "\\";
    if (text.front() != '\\') text.insert(text.begin(), '\\');
    if (text.back() != '\\') text.push_back('\\');
    return text;
}

void show_value(int row, std::string_view value, std::size_t width) {
    // Cut and then padded to the full width, so a shorter value wipes out the rest of a longer one
    // shown before.
    std::string shown(value.substr(0, width));
    shown.resize(width, ' ');
    ui::set_colour(ui::screen_highlight());
    ui::print_at(row, kDriveColumn, shown);
}

void draw_file_screen() {
    ui::titled_screen("O u t p u t   D r i v e  /  F i l e n a m e");
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Enter drive for output file : ");
    ui::print_at(8, 1, "Enter path for output file  : ");
    ui::print_at(10, 1, "Enter output filename       : ");
    const OutputState& out = output();
    // Width 1 shows only the letter of a drive stored as "C:".
    show_value(6, out.drive, 1);
    show_value(8, out.directory, kDirectoryWidth);
    show_value(10, out.file_name, kNameWidth);
}

// Fields are numbered 1 to 3, one above their index in the help table. With help mode 0 row 24 is
// left as it is.
void show_field_help(int field) {
    if (platform::session().help_mode == 0) return;
    static const char* const kHelp[] = {"Enter the Output drive", "Enter the Output sub-directory",
                                        "Enter the Output filename"};
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::set_colour(ui::value_colour());
    ui::print_at(24, 1, kHelp[field - 1]);
}

void drive_error() {
    ui::beep();
    ui::acknowledge_message("Drive Error  ", ui::MessageKind::error);
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue");
}

// The drive field; returns the key that ended it.
std::string edit_drive() {
    OutputState& out = output();
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::locate(6, kDriveColumn);
        ui::FieldEntry entry = ui::enter_field(1, out.drive.substr(0, 1));
        if (entry.key == kEsc) return entry.key;
        char letter = upper(entry.text.empty() ? ' ' : entry.text[0]);
        // Stops an empty entry, digits and other characters below 'A' before the drive is queried.
        if (letter < 'A') {
            ui::beep();
            continue;
        }
        std::string drive = std::string(1, letter) + ":";
        // The directory is fetched again only when the drive changes, so passing through this
        // field keeps a directory typed earlier. out.drive is set after the query succeeds; on
        // failure the old drive is shown again and the field is asked anew.
        if (drive != out.drive) {
            std::string directory;
            if (platform::dos_current_directory(letter, &directory) != platform::kDosOk) {
                drive_error();
                show_value(6, out.drive, 1);
                continue;
            }
            out.directory = normalised_directory(directory.substr(0, 65));
            show_value(8, out.directory, kDirectoryWidth);
        }
        out.drive = drive;
        show_value(6, out.drive, 1);
        return entry.key;
    }
}

std::string edit_directory() {
    OutputState& out = output();
    ui::set_colour(ui::screen_normal());
    ui::locate(8, kDriveColumn);
    ui::FieldEntry entry = ui::enter_field(kDirectoryWidth, out.directory);
    // Esc returns before anything is stored. A blank entry ended by another key is stored as "\",
    // the root.
    if (entry.key == kEsc) return entry.key;
    out.directory = normalised_directory(entry.text);
    show_value(8, out.directory, kDirectoryWidth);
    return entry.key;
}

std::string edit_file_name() {
    OutputState& out = output();
    ui::set_colour(ui::screen_normal());
    ui::locate(10, kDriveColumn);
    ui::FieldEntry entry = ui::enter_field(kNameWidth, out.file_name);
    if (entry.key == kEsc) return entry.key;
    std::string name = trimmed(entry.text);
    if (!name.empty()) {
        // Only a name of up to 8 characters without a dot gets the extension, so the result fits
        // the 12-column field: "REPORT" becomes "REPORT.LST". A blank entry keeps the previous
        // name, which is then shown again.
        if (name.find('.') == std::string::npos && name.size() < 9) name += ".LST";
        out.file_name = name;
    }
    show_value(10, out.file_name, kNameWidth);
    return entry.key;
}

// True when the file may be written: it does not exist, or the user agreed to overwrite it.
bool overwrite_check() {
    const SessionRecord& s = platform::session();
    const OutputState& out = output();
    // The notice appears only when the fixed-disk flag is 0 and the output goes to the program's
    // own drive, compared by letter without regard to case. It takes over the screen, so the file
    // screen is drawn again afterwards.
    if (s.fixed_disk_flag == 0 && !s.program_drive.empty() &&
        upper(out.drive[0]) == upper(s.program_drive.view()[0])) {
        notice_screen("Make sure the FILE Disk is in drive " + s.program_drive.str(), 8);
        draw_file_screen();
    }
    int handle = -1;
    // Opening for reading tests whether the file exists without creating or changing it. Not found
    // means it can be written without a question.
    int error = platform::dos_open(out.device, platform::DosAccess::read, &handle);
    if (error == platform::kDosFileNotFound) return true;
    if (error == platform::kDosBadName || error == platform::kDosPathNotFound) {
        // A mistyped name or folder is the user's to correct, not a reason to leave the program.
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        ui::clear_line(25);
        ui::beep();
        ui::set_colour(ui::message_highlight());
        ui::print_at(24, 1,
                     error == platform::kDosBadName ? "Bad file name  " : "Path not found  ");
        ui::locate(25, 1);
        ui::press_enter();
        return false;
    }
    if (error != platform::kDosOk) framework::report_error(error, 0);
    // Closed before the question is asked, so no handle stays open whatever the answer.
    platform::dos_close(handle);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    ui::print_at(25, 1, "Overwrite existing file? ");
    // The question starts at "N", and any answer other than yes sends the user back to the file
    // screen.
    return ui::ask_yes_no("N") == ui::kAnswerYes;
}

// The file-name screen; false when the user went back with Esc.
bool choose_file() {
    draw_file_screen();
    int field = 1;
    for (;;) {
        // Each editor stores its own value and returns the key that ended it. A key that none of
        // the tests below knows leaves field unchanged, so the same field is edited again.
        show_field_help(field);
        std::string key = field == 1   ? edit_drive()
                          : field == 2 ? edit_directory()
                                       : edit_file_name();
        const KeyTable& keys = platform::session().keys;
        if (key == kEsc) return false;
        if (ui::is_f10(key)) {
            OutputState& out = output();
            // Joined without separators, so the directory has to bring its own "\" at both ends:
            // "C:", "\DATA\" and "QX.LST" give "C:\DATA\QX.LST". This must come before
            // overwrite_check, which opens out.device.
            out.device = out.drive + out.directory + out.file_name;
            if (overwrite_check()) return true;
            // The check has written over rows 24 and 25, so the whole screen is drawn again.
            // Editing goes on in the field where F10 was pressed.
            draw_file_screen();
            continue;
        }
        if (ui::is_key(key, keys.up)) {
            // Movement wraps round: up from the drive goes to the file name, and down or Enter
            // from the file name goes to the drive.
            field = field == 1 ? 3 : field - 1;
        } else if (ui::is_key(key, keys.down) || key == kEnter) {
            field = field == 3 ? 1 : field + 1;
        }
    }
}

void choose_printer() {
    SessionRecord& s = platform::session();
    OutputState& out = output();
    // These defaults are set before the driver is loaded, so that they cannot overwrite values the
    // driver brings.
    s.printing.form_feed_kind = kFormFeedCharacter;
    s.printing.page_length = 60;
    s.printing.left_margin = 0;
    if (!s.printer_letter.empty()) load_printer_driver(s.printer_letter.view()[0]);
    out.destination = kPrinter;
    s.printing.output_target = kTargetScreenOrPrinter;
    if (!printer_setup()) {
        // The destination was set to the printer before the setup screen ran, so leaving that
        // screen without agreement has to undo both the destination and the target.
        out.destination = kCancelled;
        s.printing.output_target = kTargetNone;
    }
    // F9 on the setup screen may have loaded another driver.
    out.device = s.printing.printer_device.str();
}

}  // namespace

// Leaves its answer in output() and the session's printing state instead of returning it; the
// caller recognises a cancelled choice by kCancelled. Only the file choice can lead back to the
// menu; a cancelled printer setup ends the whole selection.
void choose_destination(std::string_view title) {
    SessionRecord& s = platform::session();
    OutputState& out = output();
    for (;;) {
        set_defaults();
        switch (run_destination_menu(title)) {
            case Choice::none:
                out.destination = kCancelled;
                s.printing.output_target = kTargetNone;
                return;
            case Choice::screen:
                s.printing.page_length = 66;
                s.printing.left_margin = 0;
                out.destination = kScreen;
                out.device = "SCRN:";
                s.printing.output_target = kTargetScreenOrPrinter;
                return;
            case Choice::printer:
                choose_printer();
                return;
            case Choice::file:
                // Page length and left margin are not touched here, unlike in the other two
                // choices, so a file is written with the values the session already holds.
                out.destination = kFile;
                s.printing.output_target = kTargetFile;
                if (choose_file()) return;
                // Leaves only the switch: after Esc on the file screen the loop restores the
                // defaults and shows the menu again. The file destination set above stays until
                // the next choice replaces it.
                break;
        }
    }
}

}  // namespace qb::printing

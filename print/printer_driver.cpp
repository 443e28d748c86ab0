/*
 * Fills the session's printing settings from a printer driver file and runs the screens where the
 * user sets the print options and picks a driver. The setup loop edits two Y/N fields that live in
 * the program's output state, and F9 leads from it to the driver selection. A chosen letter names
 * the driver file, whose items overwrite the session's settings one after another, and the
 * configuration is saved last. The file is read purely by position, so the reading order is its
 * format.
 */
#include "print/printer_driver.h"

#include <string>

#include "db/settings_save.h"
#include "platform/session.h"
#include "print/definition_items.h"
#include "print/output.h"
#include "print/print_screens.h"
#include "print/printer_feed.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/letter_selection.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::printing {
namespace {

const std::string kEsc(1, 27);
const std::string kEnter(1, '\r');

// False when the items have run out, and then the field keeps its old value; the driver reading
// relies on this to stop.
template <std::size_t N>
bool read_line(ItemReader& items, FixedString<N>* field) {
    std::string text;
    if (!items.line(&text)) return false;
    field->assign(text);
    return true;
}

// Takes a line out of the reader without storing it, so that the next read starts at the right
// item.
bool skip_line(ItemReader& items) {
    std::string text;
    return items.line(&text);
}

bool read_number(ItemReader& items, std::int16_t* field) {
    int value = 0;
    if (!items.integer(&value)) return false;
    *field = static_cast<std::int16_t>(value);
    return true;
}

// Reads and drops `count` numbers to keep the position in step; false as soon as one is missing.
bool skip_numbers(ItemReader& items, int count) {
    double ignored = 0;
    for (int i = 0; i < count; ++i) {
        if (!items.number(&ignored)) return false;
    }
    return true;
}

void draw_setup_screen() {
    const SessionRecord& s = platform::session();
    const OutputState& out = output();
    ui::titled_screen("P r i n t e r   S e t u p");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Printer    : ");
    ui::set_colour(ui::screen_highlight());
    ui::print(s.printing.printer_name.view());
    ui::set_colour(ui::screen_normal());
    ui::print_at(8, 1, "Use single sheets     [Y/N] : ");
    ui::set_colour(ui::screen_highlight());
    ui::print(out.single_sheets ? "Y" : "N");
    ui::set_colour(ui::screen_normal());
    ui::print_at(10, 1, "Use compressed print  [Y/N] : ");
    ui::set_colour(ui::screen_highlight());
    ui::print(out.compressed ? "Y" : "N");
    ui::locate(25, 1);
    ui::key_legend("F10", "Print   ");
    ui::key_legend("F9", "Change Printer   ");
    ui::key_legend("F1", "Line Feed Printer   ");
    ui::key_legend("F2", "Form Feed Printer");
}

// One Y/N field of the setup screen; returns the key that ended it.
std::string edit_yes_no(int row, std::string_view help, bool* option) {
    if (platform::session().help_mode != 0) {
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        ui::set_colour(ui::value_colour());
        ui::print_at(24, 1, help);
    }
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::locate(row, 31);
        // Column 31 because both prompts are 30 characters long. Each pass starts from the stored
        // option, so a rejected answer does not linger in the field.
        ui::FieldEntry entry = ui::enter_field(1, *option ? "Y" : "N");
        // An empty entry becomes a blank, which fails the Y/N test below like any other wrong
        // character.
        char answer = entry.text.empty() ? ' ' : entry.text[0];
        if (answer >= 'a' && answer <= 'z') answer = static_cast<char>(answer - 32);
        if (answer != 'Y' && answer != 'N') {
            // Esc with no valid answer leaves the option as it was; Esc over a Y or N still stores
            // that answer before the key is returned.
            if (entry.key == kEsc) return entry.key;
            ui::beep();
            continue;
        }
        *option = answer == 'Y';
        ui::set_colour(ui::screen_highlight());
        ui::print_at(row, 31, *option ? "Y" : "N");
        return entry.key;
    }
}

ui::LetterSelection driver_files() {
    const SessionRecord& s = platform::session();
    ui::LetterSelection pick;
    // Base and kind must agree with the name load_printer_driver builds, or the letters offered
    // would not match the files it opens.
    pick.file_base = s.data_drive.str() + s.data_dir.str() + "QX";
    pick.file_kind = "PT";
    pick.noun = "Printer";
    pick.verb = "Select";
    pick.title = "P r i n t e r   C o n f i g u r a t i o n";
    pick.select_only = true;
    return pick;
}

}  // namespace

// The && chain runs left to right and ends at the first failed read. A file with only three lines
// sets name, device and init string, while reset_string and all later fields keep their earlier
// values. Adding or moving an item here shifts every item after it.
void read_printer_driver(std::string_view bytes, PrintingState* p) {
    ItemReader items(bytes);
    // Reading stops at the first item the file does not hold; what was read stays.
    (void)(read_line(items, &p->printer_name) && read_line(items, &p->printer_device) &&
           read_line(items, &p->init_string) && read_line(items, &p->reset_string) &&
           skip_line(items) && read_number(items, &p->form_feed_kind) &&
           read_line(items, &p->form_feed_string) && skip_numbers(items, 1) &&
           read_line(items, &p->code_normal) && read_line(items, &p->code_bold) &&
           read_line(items, &p->code_italic) && read_line(items, &p->code_underline) &&
           read_line(items, &p->code_overstrike) && read_line(items, &p->compressed_on) &&
           read_line(items, &p->compressed_off) && read_number(items, &p->left_margin) &&
           read_number(items, &p->page_length) && read_number(items, &p->form_feed_delay) &&
           skip_numbers(items, 4));
}

// Letter 'A' reads QX.PTA in the data directory. When the file cannot be read, the session's
// current settings stay untouched.
void load_printer_driver(char letter) {
    const SessionRecord& s = platform::session();
    std::string name = s.data_drive.str() + s.data_dir.str() + "QX.PT" + std::string(1, letter);
    std::string bytes;
    if (read_definition_file(name, &bytes) != 0) return;
    read_printer_driver(bytes, &platform::session().printing);
}

// True means go on and print, false that the user backed out with Esc. Options are written as each
// field ends, so changes made before Esc remain in output().
bool printer_setup() {
    OutputState& out = output();
    const KeyTable& keys = platform::session().keys;
    draw_setup_screen();
    int field = 1;
    for (;;) {
        std::string key = field == 1 ? edit_yes_no(8, "Pause after each page", &out.single_sheets)
                                     : edit_yes_no(10, "Use compressed print", &out.compressed);
        if (ui::is_f10(key)) return true;
        if (key == kEsc) return false;
        if (ui::is_key(key, keys.f[9])) {
            // The selection takes over the screen and may change the printer name, so everything
            // is drawn again and editing restarts at the first field.
            printer_configuration();
            draw_setup_screen();
            field = 1;
        } else if (ui::is_key(key, keys.f[1])) {
            printer_line_feed();
        } else if (ui::is_key(key, keys.f[2])) {
            printer_form_feed();
        } else if (ui::is_key(key, keys.up) || ui::is_key(key, keys.five_back)) {
            // With two fields, up and down both come to a swap: from field 1 up wraps to 2, from
            // field 2 down wraps to 1.
            field = field == 1 ? 2 : 1;
        } else if (ui::is_key(key, keys.down) || key == kEnter ||
                   ui::is_key(key, keys.five_forward)) {
            field = field == 2 ? 1 : 2;
        }
    }
}

void printer_configuration() {
    SessionRecord& s = platform::session();
    ui::LetterChoice choice = ui::select_letter(driver_files());
    if (choice.result == ui::kLetterNoDefinitions) {
        ui::titled_screen("N o t i c e");
        ui::beep();
        ui::set_colour(ui::screen_highlight());
        ui::print_at(6, 1,
                     "No printer drivers available. Create with option 'OTHER' from main menu");
        ui::locate(25, 1);
        ui::press_enter();
        return;
    }
    // Only an existing driver goes further. Escape leaves quietly, other results beep, and in both
    // cases the printer in use is kept.
    if (choice.result != ui::kLetterExisting) {
        if (choice.result != ui::kLetterEscape) ui::beep();
        return;
    }
    // The letter goes into the session before the save, so that the saved configuration is written
    // with the new choice already in place.
    s.printer_letter.assign(std::string(1, choice.letter));
    load_printer_driver(choice.letter);
    db::save_qx_config();
}

}  // namespace qb::printing

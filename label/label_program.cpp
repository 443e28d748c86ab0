/*
 * Takes the user from the letter list through definition, range and destination to the printed
 * labels, in nested loops where leaving an inner one shows the screen before it again.
 * run_label_program holds the letter and range loops and print_range the destination loop, which
 * hands print_labels a callback that advances the range. Once labels are printed the loops are not
 * resumed: leave() restores the saved primary index and goes to the main menu.
 */
#include "label/label_program.h"

#include <string>

#include "db/range_selection.h"
#include "framework/error_report.h"
#include "framework/main_menu_return.h"
#include "label/label_definition.h"
#include "label/label_run.h"
#include "platform/dos_errors.h"
#include "platform/session.h"
#include "print/calculated_fields.h"
#include "print/definition_items.h"
#include "print/line_codes.h"
#include "print/output.h"
#include "print/print_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/letter_selection.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::label {
namespace {

constexpr const char* kTitle = "P r i n t   L a b e l :";

// Saved by run_label_program before the first screen and written back by leave(), which must not
// run before that.
std::uint16_t g_primary_index = 0;

[[noreturn]] void leave() {
    platform::session().database.primary_index = g_primary_index;
    framework::return_to_main_menu();
}

ui::LetterSelection label_files() {
    ui::LetterSelection pick;
    pick.file_kind = "LB";
    pick.noun = "Label";
    pick.verb = "Select";
    pick.title = "L a b e l s";
    pick.select_only = true;
    return pick;
}

[[noreturn]] void no_labels_notice() {
    ui::titled_screen("N o t i c e");
    ui::set_colour(ui::screen_highlight());
    ui::print_at(6, 1,
                 "ERROR:  You must first define a label by using Option 'Mail Labels Design'");
    ui::print_at(8, 1, "        from the Main Menu.");
    ui::locate(25, 1);
    ui::press_enter();
    leave();
}

[[noreturn]] void bad_definition_file() {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::beep();
    ui::set_colour(ui::screen_highlight());
    ui::print_at(10, 10, "Bad / Missing  Label Definition file");
    ui::locate(12, 10);
    ui::press_enter();
    leave();
}

// Reads the chosen definition; a file that cannot be opened or ends early ends the program.
void load_definition(const ui::LetterSelection& pick, char letter, printing::FieldList* fields,
                     LabelDefinition* definition) {
    std::string bytes;
    int error = printing::read_definition_file(ui::definition_path(pick, letter), &bytes);
    // Only these two errors get the notice screen, which leads on to the main menu; every other
    // nonzero code goes to report_error.
    if (error == platform::kDosBadName || error == platform::kDosFileNotFound)
        bad_definition_file();
    if (error != 0) framework::report_error(error, 0);
    *fields = printing::FieldList(platform::session().database);
    *definition = LabelDefinition{};
    if (read_label_definition(bytes, fields, definition) != LabelReadStatus::ok) {
        framework::report_error(platform::kDosReadPastEnd, 0);
    }
}

// Destination, output, test pattern and printing; returns when the user went back to the range.
void print_range(const LabelDefinition& definition, const printing::FieldList& fields,
                 db::RangeState& range) {
    for (;;) {
        printing::choose_destination(kTitle);
        if (printing::output().destination == printing::kCancelled) return;
        if (!printing::open_output()) {
            ui::beep();
            continue;
        }
        if (printing::output().destination == printing::kPrinter &&
            test_pattern(definition) == TestOutcome::back) {
            // The output was opened above, so it is cancelled before the next round asks for a
            // destination and opens one again.
            printing::cancel_output();
            continue;
        }
        // The callback returns false before touching values or record when the range gives no
        // further record. Otherwise the field values are read first, because the calculated fields
        // are then evaluated into the same vector.
        print_labels(definition, fields,
                     [&](std::vector<std::string>* values, std::uint16_t* record) {
                         if (db::next_in_range(range) != 0) return false;
                         printing::read_record_values(fields, values);
                         printing::evaluate_calculated_fields(fields, values, range.deleted);
                         *record = platform::session().database.current_record;
                         return true;
                     });
        // Must come before leave(), which does not return.
        printing::finish_output();
        leave();
    }
}

}  // namespace

void run_label_program() {
    g_primary_index = platform::session().database.primary_index;
    printing::start_print_clock();
    const ui::LetterSelection pick = label_files();
    for (;;) {
        ui::LetterChoice choice = ui::select_letter(pick);
        // This call does not return, so the next line sees only the other results and sends all
        // but an existing letter to the main menu.
        if (choice.result == ui::kLetterNoDefinitions) no_labels_notice();
        if (choice.result != ui::kLetterExisting) leave();
        platform::session().label_letter.assign(std::string(1, choice.letter));
        printing::FieldList fields;
        LabelDefinition definition;
        load_definition(pick, choice.letter, &fields, &definition);
        for (;;) {
            // Each pass starts with a new RangeState; false from select_range goes back to the
            // letter list, where the next choice loads its definition afresh.
            db::RangeState range;
            if (!db::select_range(range)) break;
            print_range(definition, fields, range);
        }
    }
}

}  // namespace qb::label

/*
 * Takes the user from a report letter to printed output through three nested loops: letter, range
 * and destination. Leaving an inner loop goes back one screen, while the other ways out are calls
 * that do not return and lead to the main menu. The definition and field list are loaded once per
 * letter and then shared by each range and destination tried for it. The index order found at the
 * start is kept at file scope, and a step registered before the first screen puts it back.
 */
#include "report/report_program.h"

#include "db/range_selection.h"
#include "framework/error_report.h"
#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "platform/dos_errors.h"
#include "platform/session.h"
#include "print/definition_items.h"
#include "print/output.h"
#include "print/print_screens.h"
#include "report/report_engine.h"
#include "report/session_printer.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/letter_selection.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::report {

namespace {

// Kept outside the functions because the registered restore step takes no arguments and has to
// find the values by itself.
struct StartingOrder {
    std::uint16_t primary_index = 0;
    std::int16_t search_list_state = 0;
    std::int16_t search_list_flag = 0;
};
StartingOrder starting_order;

// Must not run before run_report_program has filled starting_order, or it would write zeros over
// the session's order.
void restore_starting_order() {
    SessionRecord& s = platform::session();
    s.database.primary_index = starting_order.primary_index;
    s.search_list_state = starting_order.search_list_state;
    s.database.search_list_flag = starting_order.search_list_flag;
}

// Used both for the letter screen and for building the file name, so the two cannot disagree on
// the file kind: letter A of database BENCH means BENCH.RPA.
ui::LetterSelection report_letters() {
    ui::LetterSelection pick;
    pick.file_kind = "RP";
    pick.noun = "Report";
    pick.verb = "Select";
    pick.title = "R e p o r t s";
    pick.select_only = true;
    return pick;
}

[[noreturn]] void no_definition_notice() {
    ui::titled_screen("N o t i c e");
    ui::print_at(6, 1, "ERROR:  You must first define a report by using 'Report Design'");
    ui::print_at(8, 1, "        from the Main Menu.");
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
    framework::return_to_main_menu();
}

// The text of describe() follows the word "it" on the screen, so it has to read as the rest of
// that sentence.
[[noreturn]] void damaged_definition_notice(const std::string& name, const ReadOutcome& outcome) {
    ui::titled_screen("E r r o r");
    ui::set_colour(ui::message_highlight());
    ui::beep();
    ui::print_at(6, 1, "The report definition " + name + " is damaged:");
    ui::print_at(8, 1, "it " + outcome.describe() + ".");
    ui::set_colour(ui::screen_normal());
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
    framework::return_to_main_menu();
}

// A cancelled choice would also fall into the default and become a file, so the caller has to test
// for kCancelled first.
Destination engine_destination(int destination) {
    switch (destination) {
        case printing::kScreen:
            return Destination::screen;
        case printing::kPrinter:
            return Destination::printer;
        default:
            return Destination::file;
    }
}

// Prints the report over the accepted range; the output is open.
[[noreturn]] void print_report(const ReportDefinition& report, const printing::FieldList& list,
                               db::RangeState& range) {
    const Destination destination = engine_destination(printing::output().destination);
    SessionPrinter printer(list, range, destination);
    RunSettings settings;
    settings.destination = destination;
    settings.page_length = platform::session().printing.page_length;
    settings.left_margin = platform::session().printing.left_margin;
    // The outcome is not looked at: an empty range and a finished report both need the open output
    // finished below.
    run_report(report, settings, printer);
    printing::finish_output();
    framework::return_to_main_menu();
}

}  // namespace

void load_report_definition(char letter, ReportDefinition* report, printing::FieldList* list) {
    const std::string name = ui::definition_path(report_letters(), letter);
    std::string bytes;
    const int error = printing::read_definition_file(name, &bytes);
    // A missing file gets only a beep and the main menu; other errors go through the error report
    // with their code.
    if (error == platform::kDosFileNotFound) {
        ui::beep();
        framework::return_to_main_menu();
    }
    if (error != platform::kDosOk) framework::report_error(error, 0);
    *list = printing::FieldList(platform::session().database);
    // The list must already hold the database fields here, because reading the definition adds its
    // calculated fields to it.
    const ReadOutcome outcome = read_report_definition(bytes, list, report);
    if (!outcome.complete()) damaged_definition_notice(name, outcome);
}

void run_report_program() {
    const SessionRecord& s = platform::session();
    starting_order = {s.database.primary_index, s.search_list_state, s.database.search_list_flag};
    // Registered after the snapshot above and before any screen, so the step finds the true
    // starting values.
    framework::set_close_files_step(restore_starting_order);
    const ui::LetterSelection letters = report_letters();
    for (;;) {
        const ui::LetterChoice choice = select_letter(letters);
        if (choice.result == ui::kLetterNoDefinitions) no_definition_notice();
        if (choice.result == ui::kLetterEscape) framework::return_to_main_menu();
        if (choice.result != ui::kLetterExisting) continue;
        platform::session().report_letter.assign(std::string(1, choice.letter));
        ReportDefinition report;
        printing::FieldList list;
        load_report_definition(choice.letter, &report, &list);
        // Declared outside the range loop, so that coming back from the destination screen hands
        // the same range state to the range screen again.
        db::RangeState range;
        while (db::select_range(range)) {
            for (;;) {
                printing::choose_destination(kPrintReportTitle);
                if (printing::output().destination == printing::kCancelled) break;
                // print_report does not return, so the beep below is reached only when the output
                // could not be opened.
                if (printing::open_output()) print_report(report, list, range);
                ui::beep();
            }
        }
    }
}

}  // namespace qb::report

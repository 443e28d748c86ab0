// QXREPRTP's flow: the report letter, the definition, the range, the destination and printer
// setup, the print run, and the way back to the main menu.
//
//   letter    select_letter over DATABASE.RPx; Esc leaves for the main menu; no definition at
//             all shows the notice first
//   range     "P r i n t   R e p o r t :"; Esc goes back to the letter
//   output    the destination screens; Esc goes back to the range; a device that cannot be
//             opened beeps and shows the destination again
//   printing  the engine's run; then the output is finished and the main menu comes back
//
// Every way out restores the primary index (and the search-list state) the program started
// with, since the range screen may change them for this run.
#pragma once

#include <string>
#include <string_view>

#include "print/calculated_fields.h"
#include "report/report_definition.h"

namespace qb::report {

inline constexpr const char* kPrintReportTitle = "P r i n t   R e p o r t :";

[[noreturn]] void run_report_program();

// Loads DATABASE.RP + letter: the definition and the extended field list.  On failure it shows
// what went wrong and returns to the main menu.
void load_report_definition(char letter, ReportDefinition* report, printing::FieldList* list);

}  // namespace qb::report

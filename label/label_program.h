// QXLABELP's flow: the label letter, the definition, the range, the destination and the printer
// setup, the test pattern, the printing, and the way back to the main menu.  Esc goes one
// screen back before printing starts.
#pragma once

namespace qb::label {

[[noreturn]] void run_label_program();

}  // namespace qb::label

// QXEXPORT's screens: the format menu, the target and its options, the run with its progress.
#pragma once

namespace qb::transfer {

// Runs the export program to its end (back to the main menu).
[[noreturn]] void run_export_program();

}  // namespace qb::transfer

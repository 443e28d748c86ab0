// QXIMPORT's screens: the source (CSV or an SQLite table), where the records go (a new database
// or the current one), the preview of the first records and of the values that do not fit, and
// the run with its progress.
#pragma once

#include <string>

#include "transfer/import.h"

namespace qb::transfer {

[[noreturn]] void run_import_program();

// Adds the rows of `table` to the open database after the preview (fields matched by name, what
// does not fit counted); then back to the main menu, which opens the database afresh.  Returns
// when the user declines in the preview.
void import_into_current(const SourceTable& table, const std::string& shown_name);

}  // namespace qb::transfer

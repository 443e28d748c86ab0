// QXIMPORT's screens: the source (CSV or an SQLite table), where the records go (a new database
// or the current one), the preview of the first records and of the values that do not fit, and
// the run with its progress.
#pragma once

namespace qb::transfer {

[[noreturn]] void run_import_program();

}  // namespace qb::transfer

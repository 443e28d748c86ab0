// What every program of the system does first: one call that installs everything the layers below
// call back into, so that none of it can be forgotten.
#pragma once

#include "db/status_check.h"

namespace qb::db {

// Attaches the machine block and sets up the console (a failure ends the program with one line on
// stderr, exit status 2); the main-menu key's way back; the hand-over's commit of the file manager
// (framework/handover.h); the file manager's DOS-name resolver over the drive map; and `kind`,
// which decides how status checks report.  A program's own close step, when it has side files,
// is set_close_files_step (framework/handover.h).
void start_program(const char* program_name, ProgramKind kind);

}  // namespace qb::db

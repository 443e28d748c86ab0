// What a program does first when it has no database layer (the test chain, the benchmarks): one
// call that starts it on the platform and installs what the layers below call back into.  The
// programs of the system call db::start_program (db/program_start.h), which calls this one.
#pragma once

#include "framework/handover.h"

namespace qb::framework {

// For a program that has no file manager to commit before a hand-over.
void no_file_manager();

// Attaches the machine block and sets up the console (platform/console/program_start.h; on
// failure one line on stderr and exit status 2), makes the main-menu key of every prompt return
// to the main menu, and installs `file_manager` as the hand-over's commit step.
void start_program(const char* program_name, HandoverStep file_manager);

}  // namespace qb::framework

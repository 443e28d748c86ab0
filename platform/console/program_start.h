// What every program does first and last on the platform side.
#pragma once

#include <string>

namespace qb::console {

// Attaches the machine block, sets up the drive map and the console (terminal or headless, key
// script).  On failure prints one line to stderr and exits with status 2.
void start_program(const char* program_name);

// Replaces this process by another program file (host path), handing on the machine block and
// the resident file manager's descriptors.  Flushes the display first.  Returns only on failure,
// with an error number of the DOS family (53 file not found, 52 bad name, 57 other).
int exec_program(const std::string& host_path);

// Ends the session from inside a program (the last program): exit code as given.
[[noreturn]] void end_session(int exit_code);

}  // namespace qb::console

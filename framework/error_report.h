// The last-resort error report.  Screens that expect a particular failure handle it themselves;
// anything else ends here: the failure is named on row 24, the user confirms, and the program
// returns to the main menu.
#pragma once

#include <string>

namespace qb::framework {

// The message the report shows for an error number; an unlisted number gives the internal-error
// line, e.g. "Internal Error:  5   [in line:  120 ]" (each number with its sign position).
std::string error_message(int code, int line);

// Closes this program's files, shows the message on rows 24-25 in message highlight (clearing the
// data directory on a path error, so that the next start uses the drive's current directory),
// waits for Enter or Esc and restarts the main menu.
[[noreturn]] void report_error(int code, int line);

}  // namespace qb::framework

// The last-resort error report.  Screens that expect a particular failure handle it themselves;
// anything else ends here: the failure is named on row 24, the user confirms, and the program
// returns to the main menu.
#pragma once

#include <string>

namespace qb::framework {

// The system's error numbers that share a message, and the few that local handlers test first.
inline constexpr int kErrorNumericOverflow = 6;
inline constexpr int kErrorOutOfMemory = 7;
inline constexpr int kErrorOutOfStringSpace = 14;
inline constexpr int kErrorDeviceTimeout = 24;
inline constexpr int kErrorDeviceFault = 25;
inline constexpr int kErrorOutOfPaper = 27;
inline constexpr int kErrorBadFileName = 52;
inline constexpr int kErrorFileNotFound = 53;
inline constexpr int kErrorDeviceIo = 57;
inline constexpr int kErrorFileExists = 58;
inline constexpr int kErrorDiskFull = 61;
inline constexpr int kErrorPastEnd = 62;
inline constexpr int kErrorTooManyFiles = 67;
inline constexpr int kErrorWriteProtected = 70;
inline constexpr int kErrorDiskNotReady = 71;
inline constexpr int kErrorMedia = 72;
inline constexpr int kErrorPathAccess = 75;
inline constexpr int kErrorPathNotFound = 76;

// The message the report shows for an error number; an unlisted number gives the internal-error
// line, e.g. "Internal Error:  5   [in line:  120 ]" (each number with its sign position).
std::string error_message(int code, int line);

// Closes this program's files, shows the message on rows 24-25 in message highlight (clearing the
// data directory on a path error, so that the next start uses the drive's current directory),
// waits for Enter or Esc and restarts the main menu.
[[noreturn]] void report_error(int code, int line);

}  // namespace qb::framework

// The program files on the DOS drives: which host file a DOS program name is, and the program
// directory as the current directory.
#pragma once

#include <string>
#include <string_view>

namespace qb::framework {

// The host file of a DOS program name ("QXMAIN" in the current directory, "R:QXMAIN" on a
// drive).  Returns 0, or 53 when there is no such file, 52 for a name that is not a DOS name, 71
// for a drive that is not there, 76 for a folder on the way that is not there.
int resolve_program_file(std::string_view dos_name, std::string* host_path);

}  // namespace qb::framework

namespace qb::framework {

// Changes the current directory of a drive ("C:\QB", "DATA\SUB", ".."); the current drive stays.
// Returns 0, 76 for a path that is not there, 52 for a bad name, 71 for a drive that is not there.
int change_dos_directory(std::string_view dos_path);

// The current directory of a drive in DOS form without drive or leading backslash ("QB\" or "");
// 0 for the current drive.  Returns 0 or 71.
int dos_current_directory(char drive, std::string* directory);

}  // namespace qb::framework

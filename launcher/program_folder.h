// The per-user program folder: where QX.CFG lives and where the programs find each other.
//
// The executables stay where the build put them (<launcher folder>/../programs, or
// --program-dir); the program folder holds a link of the same name to each of them, so that a
// program started by its DOS name ("QXMAIN") finds the current build.  Links are refreshed at
// every start; a file of that name that is not a link is the user's and is left alone.
#pragma once

#include <string>

namespace qb::launcher {

// --home, else ${XDG_STATE_HOME:-$HOME/.local/state}/quillbase.  False when neither gives an
// absolute folder.
bool default_program_home(std::string* home, std::string* error);

// The folder of the program executables: `given`, else <folder of this executable>/../programs.
bool find_executables(const std::string& given, std::string* folder, std::string* error);

// Creates `home` (and its parents) when missing and links every program executable of
// `executables` into it.  A program is an executable regular file whose name is a DOS program
// name (one to eight of A-Z, 0-9, _ and -).
bool prepare_program_home(const std::string& home, const std::string& executables,
                          std::string* error);

}  // namespace qb::launcher

// Directory helpers over the DOS drives of the session.
#pragma once

#include <string>
#include <string_view>

namespace qb::ui {

// Changes the current directory to `path` ("C:\DATA", "SUB", ".."); a terminating zero character,
// as the callers pass it, ends the path.  Returns 0 or the error number (76 path not found, 52 bad
// name, 71 drive not there).
int change_directory(std::string_view path);

// The current directory of `drive` (a letter, or 0 for the current drive) in DOS form, e.g.
// "DATA\" or "" for the root.  Returns 0 or 71.
int get_current_directory(char drive, std::string* directory);

}  // namespace qb::ui

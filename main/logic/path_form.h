// The forms a data or program location takes.  A location is a drive ("C:") and a directory that
// is empty (the drive's current directory) or a path from the root that starts and ends with a
// backslash ("\DATA\"); the root is a single backslash.
#pragma once

#include <string>
#include <string_view>

namespace qb::qxmain {

// The stored form of a typed path: blanks and control characters removed at both ends, upper
// case, a backslash in front and at the end; an empty answer is the root.
std::string normalise_path(std::string_view typed);

// The form a directory change takes: no final backslash (except for the root itself), a leading
// backslash.  An empty directory stays empty (nothing to change).
std::string directory_to_enter(std::string_view directory);

// Drive and directory as the Status screen shows them: every trailing backslash removed.
std::string shown_location(std::string_view drive, std::string_view directory);

}  // namespace qb::qxmain

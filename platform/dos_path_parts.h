// The pieces of DOS path resolution that the file, find and device code share.  Private to the
// platform layer.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_config.h"

namespace qb::platform::detail {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A DOS path taken apart: its drive and its components from the drive's root, "." and ".."
// already applied, each component a valid 8.3 name in upper case.
struct DosPath {
    char drive = 0;
    std::vector<std::string> components;
    bool names_folder = false;  // only a drive, or a trailing backslash: no file name given
};

// Parses a DOS path against the current drive and directories.  With `wildcard_last` the last
// component may hold ? and *.  An empty last component (a trailing backslash) is dropped.
int parse_dos_path(std::string_view text, bool wildcard_last, DosPath* path);

// The mapping of a drive letter, or nullptr when it is not mapped.
DriveMapping* find_drive(char letter);

// Walks the components on the host, case-insensitively.  Every component but the last must be
// an existing folder (76).  The last one: its host name when it exists; else, with `for_create`,
// its upper-case name (else 53).  `exists` tells which.
int walk_host_path(const DriveMapping& drive, const std::vector<std::string>& components,
                   bool for_create, std::string* host, bool* exists);

// True when `host` (an existing path) or, when it does not exist, its folder lies inside the
// drive's root once links are resolved.
bool inside_drive(const DriveMapping& drive, const std::string& host);

// The host entry of `folder` whose name equals the upper-case 8.3 `name` ignoring case; "" when
// there is none.  Host names that are not 8.3 never match.
std::string find_host_entry(const std::string& folder, const std::string& name);

}  // namespace qb::platform::detail

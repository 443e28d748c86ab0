// The Database Directory: the list of the data directory's databases, brief (six columns of 18)
// or detailed (record count and last update), paged, with typed entry of a name.  The Erase
// screen uses the same list with its own title and keys.
#pragma once

#include <string>
#include <vector>

namespace qb::qxmain {

enum class DirectoryUse { select, erase };

struct DirectoryChoice {
    bool chosen = false;  // false: Esc (erase: back to Database Options)
    std::string name;
};

// Runs the list until a name is chosen.  For selection also: F3 Import and F5 Create start their
// modules, F4 changes drive and path, F9 leaves the system, Esc returns to the previous database
// when there was one.
DirectoryChoice run_database_directory(DirectoryUse use);

}  // namespace qb::qxmain

// QXCOPY's Backup Database (module option 3): the database's files (data, memo, the indexes of
// its list and every side file of its name) copied to a folder the user names, and the way back
// (Restore).  Each file is written under a temporary name and renamed when whole.
#pragma once

#include <string>
#include <vector>

namespace qb::copy {

// The host paths of the files that make up database `name` in host folder `folder`: every
// regular file NAME.* (any case) and the index files named in `indexes` (without extension).
std::vector<std::string> database_file_names(const std::string& folder, const std::string& name,
                                             const std::vector<std::string>& indexes);

// Copies the files (names from database_file_names, relative to `from`) into `to`; "" or what
// went wrong.  A failure leaves each file either as it was or wholly copied.
std::string copy_files(const std::string& from, const std::string& to,
                       const std::vector<std::string>& names);

[[noreturn]] void run_backup();

}  // namespace qb::copy

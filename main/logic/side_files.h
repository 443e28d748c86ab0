// Whole-database file work in the data directory: the scan for databases, the search for the
// lettered side files of one database, and erasing and renaming a database with all its files.
//
// Files of database NAME: NAME.DBF (data), .DBT (memo), .DRF (settings), .RUL (field rules),
// .SLT (search list), .BRW (browse layout), and the lettered definitions .IFx (input forms),
// .LBx (labels), .RPx (reports), .SRx (saved searches), x = A..Z.  Index files carry their own
// names (listed in NAME.DRF) and the extension .NDX; the engine keeps each index's rollback
// journal beside it as .NDJ.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "main/logic/data_folder.h"

namespace qb::qxmain {

inline constexpr std::size_t kMaxDatabases = 200;
inline constexpr std::size_t kMaxSideLetters = 26;

// Base names of the .DBF files of the data directory, at most 200, in directory order.
std::vector<std::string> scan_database_names(DataFolder& folder);

// The letters x of the files NAME + stem + x (stem such as ".SR"), at most 26.
std::string side_file_letters(DataFolder& folder, std::string_view name, std::string_view stem);

// Deletes every file of the database: the lettered definitions, the listed index files, then the
// data, settings, rules, search list, browse and memo files.  Failures (a missing file) are
// ignored.  Index names that could point outside the data directory are not used.  Returns 0, or
// the error that kept the data file from being deleted (the database is then still there).
int erase_database_files(DataFolder& folder, std::string_view name,
                         const std::vector<std::string>& index_names);

// Called for a side file that could not be moved because the new name is taken ("CUSTOMER.IFA").
using RenameWarning = std::function<void(const std::string& old_file_name)>;

struct RenameResult {
    int error = 0;  // 0, or the error number of a failure other than a missing or taken file
    std::string failed_file;
};

// Renames the data file and then every side file from `old_name` to `new_name`; index files keep
// their names.  A failure of the data file itself, or any failure other than a missing file or a
// taken name, ends the work and is returned.
RenameResult rename_database_files(DataFolder& folder, std::string_view old_name,
                                   std::string_view new_name, const RenameWarning& warn);

}  // namespace qb::qxmain

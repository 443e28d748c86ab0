// Database names: the base name of a .DBF file, 1 to 8 characters, each a capital letter, a
// digit or "$".  Every file of a database is its name plus an extension in the data directory.
#pragma once

#include <string>
#include <string_view>

namespace qb::qxmain {

inline constexpr std::size_t kMaxDatabaseName = 8;

bool is_valid_database_name(std::string_view name);

// A typed name as it is compared and stored: blanks trimmed at both ends, upper case.
std::string typed_database_name(std::string_view typed);

// An index name taken from a settings file is only used to build a file name in the data
// directory when it cannot point anywhere else: no drive, no directory, no extension.
bool is_plain_file_stem(std::string_view name);

}  // namespace qb::qxmain

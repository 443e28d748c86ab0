// Database names as QXMAIN takes them from the keyboard and from settings files; the rule itself
// is records/database_name.h.
#pragma once

#include <string>
#include <string_view>

#include "records/database_name.h"

namespace qb::qxmain {

// A typed name as it is compared and stored: blanks trimmed at both ends, upper case.
std::string typed_database_name(std::string_view typed);

// An index name taken from a settings file is only used to build a file name in the data
// directory when it cannot point anywhere else: no drive, no directory, no extension.
bool is_plain_file_stem(std::string_view name);

}  // namespace qb::qxmain

// Writing the search program's own files beside the database (saved searches, the work list).
#pragma once

#include <string>
#include <string_view>

namespace qb::search {

// Makes DOS file `dos_name` hold exactly `bytes`, replacing it whole: a write that fails leaves
// the old file as it was, and a name that is a link or a folder is left alone.  Returns 0, the
// DOS error number (70 on a write-protected drive), or kNotAPlainFile.
inline constexpr int kNotAPlainFile = -1;
int write_side_file(const std::string& dos_name, std::string_view bytes);

}  // namespace qb::search

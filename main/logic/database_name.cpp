/*
 * Normalises typed names and tests whether a name can serve as a bare file stem.
 */
#include "main/logic/database_name.h"

#include "records/cp437_text.h"

namespace qb::qxmain {

std::string typed_database_name(std::string_view typed) {
    return upper(trimmed_view(typed));
}

bool is_plain_file_stem(std::string_view name) {
    if (name.empty() || name.size() > kMaxDatabaseName) return false;
    for (char c : name) {
        auto code = static_cast<unsigned char>(c);
        // Compared unsigned, since codes above 127 could be negative as plain char and wrongly
        // count as control characters.
        if (code <= ' ' || c == '\\' || c == '/' || c == ':' || c == '.' || c == '*' || c == '?')
            return false;
    }
    return true;
}

}  // namespace qb::qxmain

// The one rule for database names: the base name of the .DBF file, 1 to 8 characters, each a
// capital letter A-Z, a digit 0-9 or "$".  Every file of a database is that name plus an
// extension in the data directory, so a name never reaches outside it.
#pragma once

#include <cstddef>
#include <string_view>

namespace qb {

inline constexpr std::size_t kMaxDatabaseName = 8;

constexpr bool is_database_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxDatabaseName) return false;
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace qb

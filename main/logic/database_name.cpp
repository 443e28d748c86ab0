#include "main/logic/database_name.h"

namespace qb::qxmain {

bool is_valid_database_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxDatabaseName) return false;
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$';
        if (!allowed) return false;
    }
    return true;
}

std::string typed_database_name(std::string_view typed) {
    while (!typed.empty() && static_cast<unsigned char>(typed.front()) <= ' ')
        typed.remove_prefix(1);
    while (!typed.empty() && static_cast<unsigned char>(typed.back()) <= ' ')
        typed.remove_suffix(1);
    std::string name(typed);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

bool is_plain_file_stem(std::string_view name) {
    if (name.empty() || name.size() > kMaxDatabaseName) return false;
    for (char c : name) {
        auto code = static_cast<unsigned char>(c);
        if (code <= ' ' || c == '\\' || c == '/' || c == ':' || c == '.' || c == '*' || c == '?')
            return false;
    }
    return true;
}

}  // namespace qb::qxmain

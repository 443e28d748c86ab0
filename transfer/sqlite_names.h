// Names put into SQL text: always as quoted identifiers, so that no column or table name can
// change what a statement does.  Values are always bound, never pasted.
#pragma once

#include <string>
#include <string_view>

namespace qb::transfer {

// "name" with each " doubled.
inline std::string quoted_identifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace qb::transfer

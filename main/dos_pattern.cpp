/*
 * Splits pattern and name at their first dot and matches the two halves separately; both must
 * match.
 */
#include "main/dos_pattern.h"

#include <utility>

namespace qb::qxmain {
namespace {

bool part_matches(std::string_view pattern, std::string_view part) {
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '*') return true;
        if (pattern[i] == '?') continue;
        if (i >= part.size() || pattern[i] != part[i]) return false;
    }
    // A "?" may run past the end of the part: "SR?" accepts "SR" and "SR1" but not "SR12".
    return part.size() <= i;
}

std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
    std::size_t dot = name.find('.');
    // Without a dot the extension is empty, so "*" matches "README" but not "X.DBF".
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

bool dos_pattern_matches(std::string_view pattern, std::string_view name) {
    auto [pattern_base, pattern_ext] = split_name(pattern);
    auto [base, ext] = split_name(name);
    return part_matches(pattern_base, base) && part_matches(pattern_ext, ext);
}

}  // namespace qb::qxmain

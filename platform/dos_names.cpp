/*
 * Checks and matches 8.3 names by cutting each at its first dot and treating base and extension as
 * separate fields of 8 and 3 characters. Validation tests the length and characters of each part.
 * Matching pads pattern and name to full width in upper case and compares them position by
 * position, so a ? also matches the blank after a short name. The matcher does not validate: a
 * name part that is too long just fails to match.
 */
#include "platform/dos_names.h"

#include <array>

#include "records/cp437_text.h"

namespace qb::platform {
namespace {

constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";

bool is_name_character(char c, bool wildcards) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (wildcards && (c == '?' || c == '*')) return true;
    return kPunctuation.find(c) != std::string_view::npos;
}

bool is_part(std::string_view part, std::size_t longest, bool wildcards) {
    if (part.empty() || part.size() > longest) return false;
    for (char c : part) {
        if (!is_name_character(c, wildcards)) return false;
    }
    return true;
}

// The blank-padded FCB form of one part: "AB*" of width 8 becomes "AB??????".
template <std::size_t Width>
std::array<char, Width> padded(std::string_view part) {
    std::array<char, Width> out;
    out.fill(' ');
    for (std::size_t i = 0; i < Width && i < part.size(); ++i) {
        if (part[i] == '*') {
            for (std::size_t j = i; j < Width; ++j) out[j] = '?';
            break;
        }
        out[i] = upper(part[i]);
    }
    return out;
}

struct SplitName {
    std::string_view base, extension;
};

// A second dot stays in the extension, where is_part refuses it: "A.B.C" becomes "A" and "B.C".
SplitName split(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

template <std::size_t Width>
bool part_matches(std::string_view pattern, std::string_view name) {
    if (name.size() > Width) return false;
    auto want = padded<Width>(pattern);
    auto have = padded<Width>(name);
    for (std::size_t i = 0; i < Width; ++i) {
        if (want[i] != '?' && want[i] != have[i]) return false;
    }
    return true;
}

}  // namespace

bool is_dos_name(std::string_view name, bool wildcards) {
    SplitName parts = split(name);
    if (!is_part(parts.base, 8, wildcards)) return false;
    // split gives an empty extension for both "A" and "A."; this test accepts the first, and the
    // second fails in is_part.
    if (name.find('.') == std::string_view::npos) return true;
    return is_part(parts.extension, 3, wildcards);
}

std::string dos_upper(std::string_view name) {
    return upper(name);
}

bool dos_name_matches(std::string_view pattern, std::string_view name) {
    SplitName want = split(pattern);
    SplitName have = split(name);
    return part_matches<8>(want.base, have.base) && part_matches<3>(want.extension, have.extension);
}

}  // namespace qb::platform

// DOS wildcard patterns over 8.3 names: base and extension are matched apart; "?" matches one
// character or, at the end of a part, none; "*" matches the rest of its part.
#pragma once

#include <string_view>

namespace qb::qxmain {

// REQUIRES: both in the same case.
bool dos_pattern_matches(std::string_view pattern, std::string_view name);

}  // namespace qb::qxmain

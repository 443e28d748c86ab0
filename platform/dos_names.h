// DOS file names: the 8.3 rule, the upper-case form and the wildcard match of find first/next.
// Pure functions over text; they never touch the disk.
#pragma once

#include <string>
#include <string_view>

namespace qb::platform {

// True when `name` is one valid 8.3 component: 1-8 name characters, optionally a dot and 1-3
// extension characters, letters of either case, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
// With `wildcards`, ? and * are allowed too (find patterns).
bool is_dos_name(std::string_view name, bool wildcards = false);

// ASCII upper case: DOS names compare case-insensitively and are created in upper case.
std::string dos_upper(std::string_view name);

// DOS wildcard match of an 8.3 name against an 8.3 pattern, name and extension separately:
// * fills the rest of its part with ?, ? matches any character or the end of the part.
// "*.*" matches every name, "*" only names without an extension.  Case-insensitive.
bool dos_name_matches(std::string_view pattern, std::string_view name);

}  // namespace qb::platform

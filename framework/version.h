// The system's version, one text for the Status screen and `quillbase --version`.
#pragma once

#include <string_view>

namespace qb::framework {

inline constexpr std::string_view kQuillbaseVersion = "1.00";

}  // namespace qb::framework

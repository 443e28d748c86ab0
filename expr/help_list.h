// The list of operators and functions the formula entry screen offers on F2: 15 operators, then
// 57 functions, one line each, and what choosing a line inserts into the formula.
#pragma once

#include <array>
#include <string_view>

namespace qb::expr {

inline constexpr int kHelpLineCount = 72;

extern const std::array<std::string_view, kHelpLineCount> kHelpLines;

// The text a chosen line inserts at the cursor: the line up to its first blank ("ABS(",
// "BOF()", ".AND.").
std::string_view help_insertion(std::string_view line);

}  // namespace qb::expr

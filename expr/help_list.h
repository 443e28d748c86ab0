// The list of operators and functions the formula entry screen offers on F2: 15 operators, then
// 57 functions, one line each, and what choosing a line inserts into the formula.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qb::expr {

inline constexpr int kHelpLineCount = 72;

extern const std::array<std::string_view, kHelpLineCount> kHelpLines;

// The text a chosen line inserts at the cursor: the line up to its first blank ("ABS(",
// "BOF()", ".AND.").
std::string_view help_insertion(std::string_view line);

inline constexpr std::size_t kMaxFormulaText = 255;  // the formula entry field's limit

struct FormulaEdit {
    std::string text;
    std::size_t cursor;  // 0-based, just after the inserted text
};

// The formula with the chosen line's insertion put in at cursor (0-based; beyond the end means
// at the end).  A formula that would grow past kMaxFormulaText characters is cut there.
FormulaEdit insert_help_choice(std::string_view formula, std::size_t cursor, std::string_view line);

}  // namespace qb::expr

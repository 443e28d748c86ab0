// The two passes that prepare formula text for the compiler.  Quoted constants (started by
// " ' \ or [, ended by the same character or by ] for [, or by the end of the text) are copied
// untouched by both passes.
//
// Pass one, outside constants: a-z become A-Z and blanks are dropped.
// Pass two, outside constants: a semicolon ends the formula; the full stop of .NOT. .AND. .OR.
// becomes kLogicalMarker and that of .T. .F. .Y. .N. becomes kConstantMarker, so the compiler
// knows them by one byte.
#pragma once

#include <string>
#include <string_view>

namespace qb::expr {

inline constexpr char kLogicalMarker = '\x01';
inline constexpr char kConstantMarker = '\x02';

// The character that closes a constant opened by c, or 0 when c opens none.
char closing_quote(char c);

// The text with both passes applied; the text holds no zero byte (asserted in debug builds).
std::string prepare_formula_text(std::string_view text);

}  // namespace qb::expr

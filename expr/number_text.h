// Numbers as text: the decimal text of a number, the rounding text that ROUND, STR and ZBLANK
// share, and the reading of a number at the start of a text (VAL, numeric fields).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb::expr {

// The number with 15 significant digits in fixed notation, no leading blank, trailing zeros of
// the fraction dropped, and no zero before the full stop between -1 and 1: "12.5", ".505",
// "-.25", "0".
std::string decimal_text(double value);

// The rounding text of value with places (>= 0) digits after the full stop: half a unit of the
// last place is added away from zero, then the decimal text is cut after `places` digits (or
// padded with zeros when it has no full stop).  With 0 places the text is cut before the full
// stop; a text left empty, or holding only a minus sign, becomes "0".
std::string rounding_text(double value, int places);

// The value of a text that holds a number (the reading of a rounding text).
double text_value(std::string_view text);

// The number at the start of text, leading blanks skipped: an optional sign, digits, a full
// stop, digits and an exponent.  0 when the text starts with no number; nullopt when the number
// is too large for a double.  Too small a magnitude reads as 0.
std::optional<double> leading_number(std::string_view text);

}  // namespace qb::expr

// Numbers as text: the decimal text of a number, the rounding text that ROUND, STR and ZBLANK
// share, and the reading of a number at the start of a text (VAL, numeric fields).
#pragma once

#include <cstdint>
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

namespace detail {
// Exact powers of ten: a mantissa below 2^53 divided by one of them is rounded once, correctly,
// which is what from_chars gives for the same digits.
inline constexpr double kExactTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr int kFastDigits = 15;  // 10^15 < 2^53: every such mantissa is an exact double

inline const char* read_digits(const char* p, const char* end, std::uint64_t* mantissa) {
    for (; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p)
        *mantissa = *mantissa * 10 + static_cast<unsigned>(*p - '0');
    return p;
}
}  // namespace detail

// A plain form's parts: its value is the mantissa over 10^fraction, negative when so signed.
struct PlainDecimal {
    std::uint64_t mantissa = 0;
    int fraction = 0;  // digits after the full stop, at most 15
    bool negative = false;
};

// The plain forms a numeric field holds ("  -123.45"), without from_chars; inline, since a search
// reads one for every record.  False for anything else (an exponent, more than 15 digits, no
// digits), which leading_number reads in full.
inline bool read_plain_decimal(std::string_view text, PlainDecimal* out) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    const char* const first = p;
    p = detail::read_digits(p, end, &mantissa);
    long digits = p - first, fraction = 0;
    if (p != end && *p == '.') {
        const char* const point = ++p;
        p = detail::read_digits(p, end, &mantissa);
        fraction = p - point;
        digits += fraction;
    }
    if (digits == 0 || digits > detail::kFastDigits || (p != end && (*p == 'E' || *p == 'e')))
        return false;
    *out = {mantissa, static_cast<int>(fraction), negative};
    return true;
}

// A plain form's value, read as leading_number reads it (see read_plain_decimal).
inline bool read_plain_number(std::string_view text, double* value) {
    PlainDecimal d;
    if (!read_plain_decimal(text, &d)) return false;
    const double magnitude = static_cast<double>(d.mantissa) / detail::kExactTens[d.fraction];
    *value = d.negative ? -magnitude : magnitude;
    return true;
}

namespace detail {
// leading_number for the texts read_plain_number does not take.
std::optional<double> read_leading_number(std::string_view text);
}  // namespace detail

// The number at the start of text, leading blanks skipped: an optional sign, digits, a full
// stop, digits and an exponent.  0 when the text starts with no number; nullopt when the number
// is too large for a double.  Too small a magnitude reads as 0.  Inline, so that the plain forms
// are read without a call.
inline std::optional<double> leading_number(std::string_view text) {
    if (double value = 0; read_plain_number(text, &value)) return value;
    return detail::read_leading_number(text);
}

}  // namespace qb::expr

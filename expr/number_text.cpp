/*
 * Writes doubles as decimal text and reads them back from the start of a text. Writing is layered:
 * rounding_text shifts the value by half a unit and cuts what decimal_text wrote, and text_value
 * turns such a text into a double again. Reading here is the slower branch of the inline
 * leading_number: read_leading_number measures the number with number_length and hands only that
 * stretch to from_chars. Nothing is kept between calls.
 */
#include "expr/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace qb::expr {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kMaxFractionDigits = 340;  // enough for the smallest double

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the number at the start of text: [sign] digits [. digits] [E [sign] digits].
std::size_t number_length(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // A sign or full stop alone is no number, but ".5" and "5." both are.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        // A second index, so that an E without digits after it leaves the length alone: "12E+"
        // counts as 2 characters, "12E+5" as 5.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

std::string decimal_text(double value) {
    if (value == 0 || !std::isfinite(value)) return "0";
    int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The digits before the full stop use up part of the 15: 1234.5 has magnitude 3 and gets 11
    // fraction digits, 0.505 has magnitude -1 and gets 15. From 1E15 on the clamp gives 0 and the
    // whole part is written in full.
    int precision = std::clamp(kSignificantDigits - 1 - magnitude, 0, kMaxFractionDigits);
    char buffer[400 + kMaxFractionDigits];
    auto [end, status] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (status != std::errc()) return "0";
    std::string text(buffer, end);
    // Zeros may be dropped only from a fraction; without this test 100 would become 1.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text.starts_with("0.")) text.erase(0, 1);
    if (text.starts_with("-0.")) text.erase(1, 1);
    if (text == "-0" || text.empty()) text = "0";
    return text;
}

// Going through 15 digits hides the binary error of the sum before the cut: 2.345 with 2 places
// becomes about 2.35 and reads "2.35" even if the double lies just below. A fraction already
// shorter than places is not padded: 2.495 gives "2.5".
std::string rounding_text(double value, int places) {
    double half = 0.5 * std::pow(10.0, -places);
    std::string text = decimal_text(value >= 0 ? value + half : value - half);
    std::size_t stop = text.find('.');
    if (places == 0) {
        if (stop != std::string::npos) text.resize(stop);
        // 0.3 becomes ".8" and is cut to nothing, -0.3 becomes "-.8" and is cut to "-"; both end
        // as "0".
        if (text.empty() || text == "-") text = "0";
    } else if (stop == std::string::npos) {
        text += '.';
        text.append(static_cast<std::size_t>(places), '0');
    } else if (text.size() - stop - 1 > static_cast<std::size_t>(places)) {
        text.resize(stop + 1 + static_cast<std::size_t>(places));
    }
    return text;
}

// A number too large for a double also reads as 0 here, so callers that must notice it use
// leading_number.
double text_value(std::string_view text) {
    return leading_number(text).value_or(0);
}

std::optional<double> detail::read_leading_number(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0.0;
    text.remove_prefix(start);
    std::size_t length = number_length(text);
    if (length == 0) return 0.0;
    std::string_view number = text.substr(0, length);
    bool negative = number.front() == '-';
    // from_chars takes no plus sign, so either sign is removed here and a minus is applied at the
    // end.
    if (number.front() == '+' || negative) number.remove_prefix(1);
    double value = 0;
    auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (status == std::errc::result_out_of_range) {
        // from_chars reports too large and too small with the same code and leaves value unset, so
        // the sign of the exponent decides: "1E999" gives nullopt, "1E-999" gives 0.
        std::size_t e = number.find_first_of("Ee");
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        if (!tiny) return std::nullopt;
        value = 0;
    } else if (status != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace qb::expr

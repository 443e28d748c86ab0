/*
 * Converts between a fixed-width record image and one text per field. Splitting walks the field
 * table and cuts the image by width; packing sends each text through pack_field, which picks the
 * stored form by field type, and joins the results. Numbers are handled as digit strings
 * throughout, never as floating point, so decimal rounding is exact. Nothing here keeps state
 * between calls, and a refused date travels back as an error code with the caller's output
 * unchanged.
 */
#include "db/record_image.h"

#include <algorithm>
#include <cstdio>

#include "records/cp437_text.h"

namespace qb::db {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string right_trimmed(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

// A decimal number as its significant digits and the count of digits before the point.
struct Decimal {
    // The value is 0.digits times 10 to the power of point: "12.5" gives digits "125" and point 2,
    // "0.05" gives digits "5" and point -1.
    bool negative = false;
    std::string digits;  // no leading zeros; empty = zero
    int point = 0;       // digits[0 .. point) are the integer part; may be < 0 or > size
};

int read_exponent(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const char mark = text[at];
    if (mark != 'E' && mark != 'e' && mark != 'D' && mark != 'd') return 0;
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int exponent = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        // The cap keeps a long run of exponent digits from overflowing int.
        exponent = std::min(exponent * 10 + (text[at] - '0'), 9999);
    }
    return negative ? -exponent : exponent;
}

Decimal read_decimal(std::string_view text) {
    Decimal number;
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        number.negative = text[at++] == '-';
    bool seen_point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (is_digit(c)) {
            // Leading zeros are dropped here so that digits starts with a significant digit; zero
            // input leaves it empty, whatever point has become.
            if (number.digits.empty() && c == '0') {
                if (seen_point) --number.point;  // a zero after the point shifts the digits
            } else {
                number.digits.push_back(c);
                if (!seen_point) ++number.point;
            }
        } else {
            break;
        }
    }
    // An exponent only moves the point: "1.5E2" has point 1 + 2 = 3, which reads as 150.
    number.point += read_exponent(text, at);
    return number;
}

// Adds one to a string of decimal digits.
void increment(std::string* digits) {
    for (std::size_t i = digits->size(); i-- > 0;) {
        if ((*digits)[i] != '9') {
            ++(*digits)[i];
            return;
        }
        (*digits)[i] = '0';
    }
    // Reached when every digit was 9 ("99" becomes "100") or the string was empty, which gives
    // "1".
    digits->insert(digits->begin(), '1');
}

// The number times 10^decimals, rounded half away from zero, as decimal digits.
std::string scaled_digits(const Decimal& number, int decimals) {
    // The count of leading digits that survive. 2.345 at 2 decimals has digits "2345" and point 1,
    // so kept is 3: "234" stays and the following 5 rounds it to "235". With 0.5 at 0 decimals
    // kept is 0, and the empty string rounds up to "1". A negative count means the value is below
    // a tenth of the last place, hence "0".
    const long kept = static_cast<long>(number.point) + decimals;
    if (number.digits.empty() || kept < 0) return "0";
    const std::size_t size = number.digits.size();
    std::string digits;
    if (static_cast<std::size_t>(kept) >= size) {
        digits = number.digits + std::string(static_cast<std::size_t>(kept) - size, '0');
    } else {
        digits = number.digits.substr(0, static_cast<std::size_t>(kept));
        if (number.digits[static_cast<std::size_t>(kept)] >= '5') increment(&digits);
    }
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so callers must have ruled out values above 12 first.
    return month == 2 && is_leap(year) ? 29 : kDays[month];
}

// Reads a run of up to `most` digits, then skips one separator character.
int read_date_part(std::string_view text, std::size_t* at, int most) {
    int value = 0;
    for (int n = 0; n < most && *at < text.size() && is_digit(text[*at]); ++n, ++*at) {
        value = value * 10 + (text[*at] - '0');
    }
    // A separator is optional: "01021994" splits into 1, 2 and 1994 just as "1/2/1994" does. With
    // no digit at the start the part is 0 and one character is still consumed.
    if (*at < text.size() && !is_digit(text[*at])) ++*at;
    return value;
}

}  // namespace

std::vector<std::string> split_record(std::string_view image, const DatabaseState& database) {
    std::vector<std::string> values;
    split_record(image, database, &values);
    return values;
}

void split_record(std::string_view image, const DatabaseState& database,
                  std::vector<std::string>* values) {
    const int count = std::min<int>(database.field_count, kMaxFields);
    values->resize(static_cast<std::size_t>(count) + 1);
    (*values)[0].assign(kNullValue);
    std::size_t at = 0;
    for (int i = 1; i <= count; ++i) {
        const std::size_t width = database.fields[i].width;
        std::string& value = (*values)[static_cast<std::size_t>(i)];
        const std::size_t got = at < image.size() ? std::min(width, image.size() - at) : 0;
        // The start is clamped because substr throws when it lies beyond the end of the image.
        value.assign(image.substr(std::min(at, image.size()), got));
        value.resize(width, ' ');
        at += width;
    }
}

std::string pack_number(std::string_view value, int width, int decimals) {
    const Decimal number = read_decimal(value);
    std::string digits = scaled_digits(number, decimals);
    if (decimals > 0) {
        // Pads to one digit more than the decimals so that a digit precedes the point: "5" at 2
        // decimals becomes "005", then "0.05".
        if (digits.size() <= static_cast<std::size_t>(decimals)) {
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    // Tested after rounding, so -0.001 at 2 decimals is stored as "0.00" without a minus sign.
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (number.negative && !zero) digits.insert(0, 1, '-');
    if (width <= 0) return std::string();
    const auto field = static_cast<std::size_t>(width);
    // The sign and the point count towards the width: "-12.50" needs 6 places.
    if (digits.size() > field) return std::string(field, '*');
    return std::string(field - digits.size(), ' ') + digits;
}

DateError date_to_stored(std::string_view display, int current_year, std::string* stored) {
    std::string text;
    // Dropping blanks lets padded parts through: "12/ 5/94" reads as "12/5/94".
    for (char c : display) {
        if (c != ' ') text.push_back(c);
    }
    if (text.empty()) {
        *stored = std::string(8, ' ');
        return DateError::none;
    }
    std::size_t at = 0;
    int month = read_date_part(text, &at, 2);
    int day = read_date_part(text, &at, 2);
    int year = read_date_part(text, &at, 4);
    if (month == 0) month = 1;
    if (day == 0) day = 1;
    if (year == 0) year = current_year;
    if (year < 100) year += 1900;
    if (month > 12) return DateError::month;
    // The year must be final before this check, since February 29 depends on it: "2/29/96" becomes
    // 1996 and passes, "2/29/95" is refused.
    if (day > days_in_month(year, month)) return DateError::day;
    char out[16];
    std::snprintf(out, sizeof out, "%04d%02d%02d", year % 10000, month, day);
    *stored = out;
    return DateError::none;
}

std::string stored_to_display(std::string_view stored, char separator) {
    if (stored.size() < 8 || right_trimmed(stored).empty()) return std::string();
    std::string out;
    out.append(stored.substr(4, 2)).push_back(separator);
    out.append(stored.substr(6, 2)).push_back(separator);
    out.append(stored.substr(0, 4));
    return out;
}

std::string stored_logical(char typed) {
    const char letter = upper(typed);
    return std::string(
        1, std::string_view("TFYN").find(letter) != std::string_view::npos ? letter : '?');
}

DateError pack_field(const FieldDef& field, std::string_view value, int current_year,
                     std::string* stored) {
    const std::size_t width = field.width;
    std::string text = right_trimmed(value);
    // A blank number stays blank instead of becoming 0, because pack_number would read empty text
    // as zero.
    if (text.empty()) {
        *stored = std::string(width, ' ');
        return DateError::none;
    }
    if (field.type == 'N') {
        *stored = pack_number(text, field.width, field.decimals);
        return DateError::none;
    }
    if (field.type == 'D') {
        std::string date;
        const DateError error = date_to_stored(text, current_year, &date);
        if (error != DateError::none) return error;
        date.resize(width, ' ');
        *stored = std::move(date);
        return DateError::none;
    }
    // Only the first character counts, so "yes" is stored as Y.
    if (field.type == 'L') {
        *stored = stored_logical(text[0]);
        stored->resize(width, ' ');
        return DateError::none;
    }
    // Text ends at the first NUL; that byte and everything after it are replaced by blanks.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    text.resize(width, ' ');
    *stored = std::move(text);
    return DateError::none;
}

PackResult pack_record(const DatabaseState& database, std::span<const std::string> values,
                       int current_year, std::string* image) {
    std::string out;
    const int count = std::min<int>(database.field_count, kMaxFields);
    for (int i = 1; i <= count; ++i) {
        const std::string_view value =
            static_cast<std::size_t>(i) < values.size() ? std::string_view(values[i]) : "";
        std::string stored;
        const DateError error = pack_field(database.fields[i], value, current_year, &stored);
        // Fields packed so far are in the local string only, so returning here leaves *image as it
        // was.
        if (error != DateError::none) return {error, i};
        out += stored;
    }
    *image = std::move(out);
    return {};
}

}  // namespace qb::db

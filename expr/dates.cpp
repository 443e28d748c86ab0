/*
 * Turns calendar dates and date texts into day numbers and back. The text readers collect year,
 * month and day and hand them to day_number, so days and months out of range carry in that one
 * place. calendar_date is the inverse, and date_text formats what it returns. No state is kept
 * between calls.
 */
#include "expr/dates.h"

#include <cmath>
#include <string>

namespace qb::expr {

namespace {

constexpr long kDayNumberOffset = 1721060;
// Days before the first of each month, January first.
constexpr std::array<int, 13> kCommonDaysBefore = {0,   0,   31,  59,  90,  120, 151,
                                                   181, 212, 243, 273, 304, 334};
// As in the common table, slot 0 is a filler so that the month indexes directly. Only
// calendar_date uses this one; day_number corrects the common table instead.
constexpr std::array<int, 13> kLeapDaysBefore = {0,   0,   31,  60,  91,  121, 152,
                                                 182, 213, 244, 274, 305, 335};

// C++ division cuts toward zero, so one is taken off when the signs differ and a remainder is
// left: floor_div(-1, 12) is -1, not 0.
long floor_div(long a, long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

long days_through_year(long year) {
    return 365 * year + floor_div(year, 4) - floor_div(year, 100) + floor_div(year, 400);
}

long two_digits(std::string_view text, std::size_t at) {
    long value = 0;
    for (std::size_t i = at; i < at + 2; ++i)
        value = value * 10 + (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
    return value;
}

// Up to `limit` digits from text at *at; *at moves past them.
long read_digits(std::string_view text, std::size_t* at, int limit) {
    long value = 0;
    for (int n = 0; n < limit && *at < text.size() && text[*at] >= '0' && text[*at] <= '9'; ++n)
        value = value * 10 + (text[(*at)++] - '0');
    return value;
}

}  // namespace

bool is_leap_year(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month 0 becomes December of the year before: floor_div(-1, 12) is -1, so the year drops by one
// and the month becomes 12.
double day_number(long year, long month, long day) {
    year += floor_div(month - 1, 12);
    month = month - 1 - 12 * floor_div(month - 1, 12) + 1;
    long n = days_through_year(year) + kCommonDaysBefore[month] + day + kDayNumberOffset;
    // days_through_year already counts this year's own leap day, which January and February have
    // not reached. For 1 January 2000: 730485 + 0 + 1 + 1721060 - 1 = 2451545.
    if (month <= 2 && is_leap_year(year)) --n;
    return static_cast<double>(n);
}

double day_number_from_text(std::string_view text) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return kBlankDate;
    // A short text is filled with blanks, which read as zeros: "1999" has month 0 and day 0, and
    // carries back to 30 November 1998.
    char padded[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 8 && i < text.size(); ++i) padded[i] = text[i];
    std::string_view digits(padded, 8);
    long year = two_digits(digits, 0) * 100 + two_digits(digits, 2);
    return day_number(year, two_digits(digits, 4), two_digits(digits, 6));
}

CalendarDate calendar_date(double number) {
    if (!std::isfinite(number)) return {};
    double whole = std::floor(number);
    // Years 0..9999 lie between these day numbers; anything else has no date text.
    if (whole == kBlankDate || whole < 1721060 || whole > 5373484) return {};
    long n0 = static_cast<long>(whole) - kDayNumberOffset;
    // Only a first guess; the loop steps a year at a time until the remainder is a valid day of
    // that year.
    long year = n0 / 365 - 1;
    for (;;) {
        long rest = n0 - days_through_year(year);
        bool leap = is_leap_year(year);
        // Undoes the leap-year correction of day_number, so that rest is the day of the year, 1
        // for 1 January.
        if (leap) ++rest;
        if (rest < 1) {
            --year;
            continue;
        }
        if (rest > (leap ? 366 : 365)) {
            ++year;
            continue;
        }
        const auto& before = leap ? kLeapDaysBefore : kCommonDaysBefore;
        long month = 12;
        while (before[month] >= rest) --month;
        return {year, month, rest - before[month]};
    }
}

std::array<char, 8> date_text(double number) {
    std::array<char, 8> text = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    CalendarDate date = calendar_date(number);
    // Year 0 is a valid year, so the month must be tested as well to recognise the blank date.
    if (date.year == 0 && date.month == 0) return text;
    long parts[3] = {date.year, date.month, date.day};
    int widths[3] = {4, 2, 2};
    std::size_t at = 8;
    for (int p = 2; p >= 0; --p)
        for (int w = 0; w < widths[p]; ++w, parts[p] /= 10) text[--at] = char('0' + parts[p] % 10);
    return text;
}

int day_of_week(double number) {
    if (!std::isfinite(number) || std::floor(number) == kBlankDate) return 0;
    // For 2451545, 2451546 modulo 7 is 6, giving 7, a Saturday.
    double mod = std::fmod(std::floor(number) + 1, 7.0);
    if (mod < 0) mod += 7;
    return static_cast<int>(mod) + 1;
}

bool text_to_date(std::string_view text, long current_year, double* out) {
    if (text.empty()) {
        *out = kBlankDate;
        return true;
    }
    std::string compact;
    for (char c : text)
        if (c != ' ') compact.push_back(c);
    std::size_t at = 0;
    long month = read_digits(compact, &at, 2);
    // The separator is skipped unseen. Stepping past the end does no harm, since read_digits then
    // returns 0 and the defaults below apply: "3" is 1 March of current_year.
    ++at;
    long day = read_digits(compact, &at, 2);
    ++at;
    long year = read_digits(compact, &at, 4);
    if (month == 0) month = 1;
    if (day == 0) day = 1;
    // Day 31 passes in any month; day_number carries the excess.
    if (month > 12 || day > 31) return false;
    if (year == 0) year = current_year;
    if (year < 100) year += 1900;
    *out = day_number(year, month, day);
    return true;
}

}  // namespace qb::expr

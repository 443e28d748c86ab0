// Dates as day numbers: the Julian day number of the date in the Gregorian calendar (1 January
// 2000 is 2451545); 0 is the blank date.  In records and side files a date is the text YYYYMMDD,
// eight blanks when blank.
//
//   F(Y) = 365 Y + INT(Y/4) - INT(Y/100) + INT(Y/400)
//   day number = F(Y) + days before month M (common-year table) + D + 1721060,
//                less 1 in January and February of a leap year
//
// Days beyond a month's end carry into the next month (31 February 1999 is 3 March 1999), and
// months beyond 12 carry into the next year.
#pragma once

#include <array>
#include <string_view>

namespace qb::expr {

inline constexpr long kBlankDate = 0;

bool is_leap_year(long year);

// The day number of year, month, day (carrying as described above).
double day_number(long year, long month, long day);

// The day number of an 8-character date text; blanks only (or an empty text) give 0.  A
// character that is not a digit counts as 0.
double day_number_from_text(std::string_view yyyymmdd);

struct CalendarDate {
    long year = 0, month = 0, day = 0;  // all 0 for the blank date
};

// The calendar date of a day number (the fraction of a day is dropped).  The blank date, and a
// day number whose year falls outside 0 to 9999, give the all-zero date.
CalendarDate calendar_date(double day_number);

// YYYYMMDD, or eight blanks for an all-zero date.
std::array<char, 8> date_text(double day_number);

// 1 = Sunday .. 7 = Saturday; 0 for the blank date.
int day_of_week(double day_number);

// CTOD: blanks are dropped, then up to two digits of month, one separator character (any),
// up to two digits of day, one separator, up to four digits of year.  An empty text is the blank
// date.  Month 0 and day 0 become 1; year 0 becomes current_year, a year below 100 gets 1900
// added.  False when the month is above 12 or the day above 31.
bool text_to_date(std::string_view text, long current_year, double* day_number_out);

}  // namespace qb::expr

// The number words, month names and currency of a default session, for the formatting tests.
#pragma once

#include "print/value_format.h"

namespace qb::testing {

// Fills only the words and month names; separator, decimal point and currency keep the
// FormatTables defaults. A test that needs others changes its own returned copy.
inline printing::FormatTables english_tables() {
    printing::FormatTables t;
    const char* months[] = {"",        "January",  "February", "March",  "April",
                            "May",     "June",     "July",     "August", "September",
                            "October", "November", "December"};
    // Months are indexed by their number, so slot 0 stays empty.
    for (int i = 1; i <= 12; ++i) t.month_names[i] = months[i];
    const char* units[] = {"zero",    "one",     "two",       "three",    "four",
                           "five",    "six",     "seven",     "eight",    "nine",
                           "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                           "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    for (int i = 0; i < 20; ++i) t.unit_words[i] = units[i];
    // The index is the tens digit; 0 and 1 are empty because numbers below 20 come from the unit
    // words.
    const char* tens[] = {"",      "",      "twenty",  "thirty", "forty",
                          "fifty", "sixty", "seventy", "eighty", "ninety"};
    for (int i = 0; i < 10; ++i) t.tens_words[i] = tens[i];
    // Order matters: 0 is the hundred within a group, 1 to 3 are powers of a thousand.
    const char* scales[] = {"hundred", "thousand", "million", "billion"};
    for (int i = 0; i < 4; ++i) t.scale_words[i] = scales[i];
    return t;
}

}  // namespace qb::testing

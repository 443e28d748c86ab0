// Codes typed into layout lines: "!D"/"!d" today's date (layout digit after the code), "!P"/"!p"
// the page number, "!T"/"!t" the time (1: 12-hour, 2: 24-hour), and the printer effects "!N",
// "!B", "!I", "!U", "!O" that become the driver's control strings.  A capital code keeps the
// columns of the rest of the line (the code word is blanked and the value written over the line);
// a small-letter code inserts the value and the rest of the line moves.
#pragma once

#include <string>
#include <string_view>

#include "print/value_format.h"

namespace qb::printing {

// The date and time the codes print: taken once when the program starts.
struct PrintClock {
    std::string date;  // YYYYMMDD
    int hour = 0;
    int minute = 0;
};
// Reads the system clock into the program's print clock; call once at program start.
void start_print_clock();
const PrintClock& print_clock();
void set_print_clock(const PrintClock& clock);

// The driver strings the printer codes stand for (control-string form, "27 69").
struct EffectCodes {
    std::string normal, bold, italic, underline, fifth;
};
// The effect strings of the session's printer driver.
EffectCodes session_effect_codes();

struct LineCodeContext {
    int page_number = 1;
    int width = 255;         // characters kept after the date, page and time codes
    bool to_screen = false;  // printer codes are blanked or removed but insert nothing
};

// Fills the date, page and time codes, cuts to `width`, appends 80 blanks, then replaces the
// printer codes.  `value_marks` marks, by any byte but a blank, the characters of `line` that are
// field values placed in it: they print as they stand, a "!" there starts no code.
std::string fill_line_codes(std::string_view line, const LineCodeContext& context,
                            const PrintClock& clock, const EffectCodes& codes,
                            const FormatTables& tables, std::string_view value_marks = {});
// The same with the program's clock, the session's driver and tables.
std::string fill_line_codes(std::string_view line, const LineCodeContext& context,
                            std::string_view value_marks = {});

}  // namespace qb::printing

/*
 * Turns mode numbers, counts, times and index flags into short display texts, each computed from
 * its arguments alone. Unlisted mode and flag values fall to a default text, and date parts and
 * index names are cut or padded to keep their width.
 */
#include "main/logic/status_texts.h"

#include <algorithm>

namespace qb::qxmain {

std::string_view view_mode_name(int display_mode) {
    if (display_mode == 2) return "Not Deleted";
    if (display_mode == 3) return "Deleted";
    return "All";
}

std::string_view calc_mode_name(int calc_mode) {
    return calc_mode != 0 ? "Auto" : "Manual";
}

std::string_view enabled_name(int mode) {
    return mode != 0 ? "Enabled" : "Disabled";
}

std::string record_count_text(std::uint16_t count) {
    return std::to_string(count);
}

namespace {

// A number as two digits with a leading zero (values are cut to their last two digits).
std::string two_digits(int value) {
    value %= 100;
    // The remainder keeps the sign, and the digit arithmetic below needs 0 to 99: -7 gives "07".
    if (value < 0) value = -value;
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

}  // namespace

std::string clock_text(int hour, int minute) {
    const char* half = hour >= 12 ? " pm" : " am";
    int shown = hour > 12 ? hour - 12 : hour;
    // Only hour 0 arrives here as 0, because 12 is not reduced above.
    if (shown == 0) shown = 12;
    return std::to_string(shown) + ":" + two_digits(minute) + half;
}

std::string date_text(const platform::DateTime& when, std::string_view separator) {
    std::string year = std::to_string(when.year % 10000);
    // Year 87 becomes "0087". The min keeps the unsigned subtraction from wrapping if the text is
    // longer than four characters.
    year.insert(0, 4 - std::min<std::size_t>(year.size(), 4), '0');
    return two_digits(when.month) + std::string(separator) + two_digits(when.day) +
           std::string(separator) + year;
}

char index_type_letter(std::uint16_t flags) {
    // Bit 1 counts only together with bit 0, so a value of 2 gives 'A' just as 0 does.
    switch (flags & 3) {
        case 1:
            return 'U';
        case 3:
            return 'E';
        default:
            return 'A';
    }
}

std::string index_row_label(std::string_view name, std::uint16_t flags) {
    std::string label(name.substr(0, 8));
    // Cutting and then padding to eight makes each label 15 characters long, so the key
    // expressions line up.
    label.resize(8, ' ');
    label += " {";
    label += index_type_letter(flags);
    label += (flags & 4) != 0 ? static_cast<char>(155) : ' ';
    label += "}: ";
    return label;
}

std::string primary_index_name(std::string_view key_expression) {
    while (!key_expression.empty() && key_expression.back() == ' ') key_expression.remove_suffix(1);
    // An expression of blanks gives an empty text; kRecordNumberOrder is not substituted here.
    return std::string(key_expression.substr(0, kPrimaryIndexNameWidth));
}

}  // namespace qb::qxmain

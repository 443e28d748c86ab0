// The texts of the main menu's state lines and of the Status screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qb::qxmain {

// "All", "Not Deleted" (2) or "Deleted" (3).
std::string_view view_mode_name(int display_mode);
std::string_view calc_mode_name(int calc_mode);  // "Auto" / "Manual"
std::string_view enabled_name(int mode);         // "Enabled" / "Disabled"
// A record count as an unsigned decimal number, no sign, no leading blank.
std::string record_count_text(std::uint16_t count);

// "H:MM am" / "H:MM pm", twelve-hour clock: 0:15 is "12:15 am", 12:30 "12:30 pm", 13:05 "1:05 pm".
std::string clock_text(int hour, int minute);
// "MM" + separator + "DD" + separator + "YYYY".
std::string date_text(const platform::DateTime& when, std::string_view separator);

// The index type letter of the Status screen: "U" when bits 0-1 of the flags are 1, "E" when they
// are 3, else "A".
char index_type_letter(std::uint16_t flags);
// One index row: the name padded to 8, " {", the type letter, character 155 when flag bit 2 is set
// (else a blank), "}: ".  The key expression follows in its own 62-character window.
std::string index_row_label(std::string_view name, std::uint16_t flags);
inline constexpr int kIndexExpressionWidth = 62;

// The primary index as the menus name it: "Record Number", or the first 20 characters of the key
// expression text (trailing blanks removed first).
std::string primary_index_name(std::string_view key_expression);
inline constexpr std::string_view kRecordNumberOrder = "Record Number";
inline constexpr std::size_t kPrimaryIndexNameWidth = 20;

}  // namespace qb::qxmain

// Drawing the record screen: the form page with the record's values (rows 1-22), the status line
// (row 23) and the command lines (row 25).
//
// Status line: the mode word at column 1, "Manual" (or "WAIT" while records are fetched) at 8,
// "SEARCH LIST" at 13, " Record :   " and the number at 25, "DEL" at 45, " DELETED " or
// " NOTDEL " at 50, " Page :" and the page number at 60, the direction letter at 80; the frame
// character everywhere else.
#pragma once

#include <string_view>
#include <vector>

#include "view/view_session.h"

namespace qb::view {

inline constexpr int kStatusRow = 23;
inline constexpr int kRecordColumn = 25;
// What a memo field shows in place of its value (BROWSE, the record screen, the entry screen).
inline constexpr std::string_view kMemoMarker = "...Memo...";

// The text a form position shows for a field's value: a memo field that holds a memo shows
// kMemoMarker, one without a memo nothing; other fields their value.
std::string_view shown_on_form(const std::vector<FieldDef>& fields, int field,
                               std::string_view value);

// Clears the screen and draws the current page, its values, the status line and the command
// line of the mode.
void draw_record_screen(const ViewSession& v);
// The current page's values only.
void draw_values(const ViewSession& v);
// One position's value (in the value colour, or `highlight` for the field being edited).
void draw_position_value(const ViewSession& v, int position, bool highlight = false);
void draw_status_line(const ViewSession& v);
// The VIEW command line, or the Other line when it is open.
void draw_view_commands(const ViewSession& v);
// The entry screen's key legend (F3 and F4 only in ENTER).
void draw_entry_legend(bool entering);

// One command of a command line at the print position: its letter highlighted, then the rest.
void command_item(std::string_view letter, std::string_view rest);
// Clears row 24 (messages) or 25 (command lines) in screen normal.
void clear_row(int row);

// The first command line of VIEW and BROWSE: the other screen's item and the main menu's spacing
// differ.
void draw_main_commands(std::string_view other_screen, std::string_view other_rest,
                        std::string_view main_menu_rest);

// The mode word of the status line.
std::string_view mode_word(Mode mode);

}  // namespace qb::view

// Composite screen elements drawn in the current colour (ui/colours.h).
//
// Printing keeps a print position: print_at places it (and the cursor), each print continues
// where the last one ended on the same row.  Screen layout: row 1 title bar, row 23 rule line,
// row 24 messages and help lines, row 25 key legends and command lines.
#pragma once

#include <string_view>

namespace qb::ui {

// Moves the print position and the cursor to (row, column), 1-based.
void locate(int row, int column);
int print_row();
int print_column();
// scr_write in the current colour at the print position; the column advances by the length.
void print(std::string_view text);
void print_at(int row, int column, std::string_view text);
// 80 blanks in the current colour at (row, 1).
void clear_line(int row);
// Clears the whole screen in the current colour.
void clear_screen();
// Row 1 in the key name colour with `title` centred on column 40; the current colour becomes
// screen normal.
void title_bar(std::string_view title);
// Column where title_bar starts a title: 40 - length / 2, halves rounded to even.
int title_column(std::string_view title);
// Row 23: 80 copies of the session's rule character in the rule colour.
void rule_line();
// A screen of its own: cleared in screen normal, `title` on the title bar, the rule line.
void titled_screen(std::string_view title);
// One legend item at the print position: the key name in the key name colour, then its label
// (which carries its own trailing blanks) in screen highlight.  Start a legend with locate(25, 1).
void key_legend(std::string_view key_name, std::string_view label);

enum class MessageKind { notice, error };
// Row 24, column 1: message normal for notices, message highlight for errors and warnings.
// The caller sounds the beep when the message wants one.
void message_line(std::string_view text, MessageKind kind);

}  // namespace qb::ui

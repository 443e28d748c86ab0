// The hardware cursor, kept in screen memory: its position and its shape.  On the PC the shapes
// were scan-line ranges (insert = the full cell, overwrite = the bottom two lines, with an 8-line
// cell on adapters of a nonzero type); the display backends draw the three shapes their own way,
// so only the shape's kind is kept.
#pragma once

namespace qb::ui {

// 1-based row and column; positions off the screen are clamped onto it.
void place_cursor(int row, int column);
int cursor_row();
int cursor_column();

void show_insert_cursor();
void show_overwrite_cursor();
void hide_cursor();

}  // namespace qb::ui

// Screen-memory primitives: each writes or reads one run of cells starting at (row, column),
// 1-based, running on across row ends into the following cells unless a width is given.  A run
// stops at the last cell of the screen; positions off the screen write nothing.
//
// A colour is a (foreground, background) pair; foreground 0-31 (16-31 blink), background 0-7.
// Every write tells the display backend that the screen changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/screen_fields.h"

namespace qb::ui {

// Attribute byte of a colour pair: foreground AND 15, +128 when the foreground's 16 bit (blink)
// is set, + (background AND 7) x 16.
std::uint8_t attribute_of(int foreground, int background);

void scr_write(ScreenFields fields, int row, int column, int foreground, int background,
               std::string_view text);
// Fills `total` cells, `width` per row, each row starting at `column`; characters from `text`,
// blanks after its end.
void scr_write_box(ScreenFields fields, int row, int column, int foreground, int background,
                   int width, int total, std::string_view text);
// Characters only; attributes stay.
void scr_write_chars(ScreenFields fields, int row, int column, std::string_view text);
// Attributes only; characters stay.
void scr_set_attr(ScreenFields fields, int row, int column, int foreground, int background,
                  int count);
void scr_fill(ScreenFields fields, int row, int column, int foreground, int background, int count);
// Writes `text` from its 1-based position `start` into exactly `width` cells, blank-padded.
void scr_write_window(ScreenFields fields, int row, int column, int foreground, int background,
                      std::string_view text, int start, int width);
// Read as many cells' characters (attributes) as `out` is long into it.
void scr_read_chars(ScreenFields fields, int row, int column, std::string& out);
void scr_read_attrs(ScreenFields fields, int row, int column, std::string& out);
// Save copies length / 2 cells as (character, attribute) pairs; restore writes them back.
void scr_save(ScreenFields fields, int row, int column, std::string& out);
void scr_restore(ScreenFields fields, int row, int column, std::string_view saved);
// Characters from far memory: `length` of them, or up to a zero byte.  A range that leaves the
// far block writes nothing.
void scr_write_far(ScreenFields fields, int row, int column, int foreground, int background,
                   std::uint16_t segment, std::size_t offset, std::size_t length);
void scr_write_far_z(ScreenFields fields, int row, int column, int foreground, int background,
                     std::uint16_t segment, std::size_t offset);
// The text in the normal colour, except the first character that is a capital A-Z, which gets
// the highlight colour (menu items show their choosing letter this way).
void scr_write_initial(ScreenFields fields, int row, int column, int normal_fg, int normal_bg,
                       int highlight_fg, int highlight_bg, std::string_view text);
// Re-colours `count` cells in place the same way.
void scr_recolour_initial(ScreenFields fields, int row, int column, int count, int normal_fg,
                          int normal_bg, int highlight_fg, int highlight_bg);

}  // namespace qb::ui

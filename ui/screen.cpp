/*
 * Turns a 1-based row and column into a cell number and copies characters, attributes or both
 * between the caller's strings and the screen cells. cell_index gives the start and cells_left
 * cuts the run at the end of the screen; an off-screen start comes out as a run of zero cells, so
 * the copy loops need no checks of their own. Functions that change cells report it through
 * touched; the readers and scr_save do not. scr_fill, scr_write_window and the far-memory writers
 * only prepare a text and leave the rest to scr_write.
 */
#include "ui/screen.h"

#include <algorithm>
#include <string>

#include "platform/console/display.h"
#include "platform/far_memory.h"
#include "platform/machine_block.h"
#include "platform/session.h"

namespace qb::ui {
namespace {

using platform::kScreenCells;
using platform::kScreenColumns;
using platform::ScreenCell;

// Cell number of (row, column), or -1 when the position is off the screen.
int cell_index(int row, int column) {
    // The column is checked by itself because, with 80 columns, column 81 of row 1 would otherwise
    // land on row 2. A row too far down is caught by the cell count below.
    if (row < 1 || column < 1 || column > kScreenColumns) return -1;
    int index = (row - 1) * kScreenColumns + (column - 1);
    return index < kScreenCells ? index : -1;
}

// How many of `count` cells from `index` fit before the end of the screen.
int cells_left(int index, int count) {
    // On a screen of 2000 cells, a run of 5 from cell 1998 is cut to 2.
    if (index < 0 || count <= 0) return 0;
    return std::min(count, kScreenCells - index);
}

// Fetched once per call, not per cell: the screen lives in the machine block, behind a call into
// another library.
ScreenCell* cells() {
    return platform::screen_memory().cells;
}

// Bumps the generation counter in the screen memory and notifies the display. Callers do this once
// after their loop, not once per cell.
void touched() {
    ++platform::screen_memory().generation;
    console::display_touched();
}

void write_run(int index, std::string_view text, std::uint8_t attribute) {
    int count = cells_left(index, static_cast<int>(text.size()));
    ScreenCell* screen = cells();
    for (int k = 0; k < count; ++k) {
        screen[index + k] = {static_cast<std::uint8_t>(text[k]), attribute};
    }
}

bool is_capital(std::uint8_t character) {
    return character >= 'A' && character <= 'Z';
}

}  // namespace

ScreenFields screen_fields_of(const SessionRecord& record) {
    // The order follows the declaration of ScreenFields, as the members are set by position.
    return {record.screen_adapter_type, record.screen_segment, record.screen_status_port};
}

ScreenFields screen_fields() {
    return screen_fields_of(platform::session());
}

std::uint8_t attribute_of(int foreground, int background) {
    // Foreground 30 on background 1 gives 14 + 128 + 16 = 158. The largest possible sum is 255,
    // which still fits the byte.
    int blink = (foreground & 16) ? 128 : 0;
    return static_cast<std::uint8_t>((foreground & 15) + blink + (background & 7) * 16);
}

void scr_write(ScreenFields, int row, int column, int foreground, int background,
               std::string_view text) {
    if (text.empty()) return;
    write_run(cell_index(row, column), text, attribute_of(foreground, background));
    touched();
}

void scr_write_box(ScreenFields, int row, int column, int foreground, int background, int width,
                   int total, std::string_view text) {
    if (width <= 0 || total <= 0) return;
    std::uint8_t attribute = attribute_of(foreground, background);
    // A width of 10 and a total of 25 give rows of 10, 10 and 5 cells. done stays a multiple of
    // width, so done / width is the row offset. Rows below the screen write nothing.
    for (int done = 0; done < total; done += width) {
        int run = std::min(width, total - done);
        std::string line(static_cast<std::size_t>(run), ' ');
        for (int k = 0; k < run && done + k < static_cast<int>(text.size()); ++k) {
            line[static_cast<std::size_t>(k)] = text[static_cast<std::size_t>(done + k)];
        }
        write_run(cell_index(row + done / width, column), line, attribute);
    }
    touched();
}

void scr_write_chars(ScreenFields, int row, int column, std::string_view text) {
    int index = cell_index(row, column);
    int count = cells_left(index, static_cast<int>(text.size()));
    ScreenCell* screen = cells();
    for (int k = 0; k < count; ++k)
        screen[index + k].character = static_cast<std::uint8_t>(text[k]);
    touched();
}

void scr_set_attr(ScreenFields, int row, int column, int foreground, int background, int count) {
    int index = cell_index(row, column);
    std::uint8_t attribute = attribute_of(foreground, background);
    int run = cells_left(index, count);
    ScreenCell* screen = cells();
    for (int k = 0; k < run; ++k) screen[index + k].attribute = attribute;
    touched();
}

void scr_fill(ScreenFields fields, int row, int column, int foreground, int background, int count) {
    // A negative count would turn into a huge size in the cast below.
    if (count <= 0) return;
    scr_write(fields, row, column, foreground, background,
              std::string(static_cast<std::size_t>(count), ' '));
}

void scr_write_window(ScreenFields fields, int row, int column, int foreground, int background,
                      std::string_view text, int start, int width) {
    if (width <= 0) return;
    std::string window(static_cast<std::size_t>(width), ' ');
    // A start below 1 counts as 1, and a start past the end of the text leaves the window blank.
    // "abcdef" from 3 in 6 cells gives "cdef" and two blanks, which also wipe what stood there
    // before.
    std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (from < text.size()) {
        std::string_view shown = text.substr(from, static_cast<std::size_t>(width));
        std::copy(shown.begin(), shown.end(), window.begin());
    }
    scr_write(fields, row, column, foreground, background, window);
}

void scr_read_chars(ScreenFields, int row, int column, std::string& out) {
    int index = cell_index(row, column);
    // The length of out on entry is the request. When the screen ends first, the rest of out keeps
    // what it held.
    int count = cells_left(index, static_cast<int>(out.size()));
    const ScreenCell* screen = cells();
    for (int k = 0; k < count; ++k)
        out[static_cast<std::size_t>(k)] = static_cast<char>(screen[index + k].character);
}

void scr_read_attrs(ScreenFields, int row, int column, std::string& out) {
    int index = cell_index(row, column);
    int count = cells_left(index, static_cast<int>(out.size()));
    const ScreenCell* screen = cells();
    for (int k = 0; k < count; ++k)
        out[static_cast<std::size_t>(k)] = static_cast<char>(screen[index + k].attribute);
}

void scr_save(ScreenFields, int row, int column, std::string& out) {
    int index = cell_index(row, column);
    // Two bytes make one cell, so an odd last byte is left untouched. scr_restore reads the same
    // order, character then attribute, so the two must change together.
    int count = cells_left(index, static_cast<int>(out.size() / 2));
    const ScreenCell* screen = cells();
    for (int k = 0; k < count; ++k) {
        out[static_cast<std::size_t>(2 * k)] = static_cast<char>(screen[index + k].character);
        out[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>(screen[index + k].attribute);
    }
}

void scr_restore(ScreenFields, int row, int column, std::string_view saved) {
    int index = cell_index(row, column);
    int count = cells_left(index, static_cast<int>(saved.size() / 2));
    ScreenCell* screen = cells();
    for (int k = 0; k < count; ++k) {
        screen[index + k] = {static_cast<std::uint8_t>(saved[static_cast<std::size_t>(2 * k)]),
                             static_cast<std::uint8_t>(saved[static_cast<std::size_t>(2 * k + 1)])};
    }
    touched();
}

void scr_write_far(ScreenFields fields, int row, int column, int foreground, int background,
                   std::uint16_t segment, std::size_t offset, std::size_t length) {
    std::string text;
    // A failed copy leaves the screen as it was.
    if (!platform::far_copy_from(segment, offset, length, &text)) return;
    scr_write(fields, row, column, foreground, background, text);
}

void scr_write_far_z(ScreenFields fields, int row, int column, int foreground, int background,
                     std::uint16_t segment, std::size_t offset) {
    const std::uint8_t* block = platform::far_pointer(segment);
    std::size_t size = platform::far_block_bytes(segment);
    if (block == nullptr || offset >= size) return;
    // An unterminated text stops at the end of its block rather than reading past it.
    std::size_t end = offset;
    while (end < size && block[end] != 0) ++end;
    scr_write(fields, row, column, foreground, background,
              std::string_view(reinterpret_cast<const char*>(block + offset), end - offset));
}

void scr_write_initial(ScreenFields fields, int row, int column, int normal_fg, int normal_bg,
                       int highlight_fg, int highlight_bg, std::string_view text) {
    scr_write(fields, row, column, normal_fg, normal_bg, text);
    auto initial = std::find_if(text.begin(), text.end(),
                                [](char c) { return is_capital(static_cast<std::uint8_t>(c)); });
    if (initial == text.end()) return;
    int offset = static_cast<int>(initial - text.begin());
    int index = cell_index(row, column);
    // Holds only if the whole run up to the capital is on the screen; an off-screen start gives 0,
    // which is never offset + 1. For "eXit" the offset is 1 and the second cell is recoloured.
    if (cells_left(index, offset + 1) == offset + 1) {
        cells()[index + offset].attribute = attribute_of(highlight_fg, highlight_bg);
    }
}

void scr_recolour_initial(ScreenFields, int row, int column, int count, int normal_fg,
                          int normal_bg, int highlight_fg, int highlight_bg) {
    int index = cell_index(row, column);
    int run = cells_left(index, count);
    bool found = false;
    ScreenCell* screen = cells();
    for (int k = 0; k < run; ++k) {
        ScreenCell& cell = screen[index + k];
        // found latches at the first capital, so in "Save As" the S is highlighted and the A is
        // not. The characters are read from the screen itself, not from the caller.
        bool highlight = !found && is_capital(cell.character);
        found = found || highlight;
        cell.attribute = highlight ? attribute_of(highlight_fg, highlight_bg)
                                   : attribute_of(normal_fg, normal_bg);
    }
    touched();
}

}  // namespace qb::ui

/*
 * Writes bytes to screen memory as a teletype would: control characters move the cursor, others
 * fill the cell under it, and a line feed on the bottom row scrolls. The cursor column may rest at
 * 80, one past the last cell, until the next character wraps it.
 */
#include <cstring>

#include "platform/devices.h"
#include "platform/machine_block.h"

namespace qb::platform {
namespace {

void scroll_up(ScreenMemory& screen) {
    std::memmove(screen.cells, screen.cells + kScreenColumns,
                 sizeof(ScreenCell) * (kScreenCells - kScreenColumns));
    ScreenCell* last = screen.cells + kScreenCells - kScreenColumns;
    // The move left the bottom row untouched, so this is its old last cell, and the blank row
    // keeps that colour.
    std::uint8_t attribute = last[kScreenColumns - 1].attribute;
    for (int column = 0; column < kScreenColumns; ++column) last[column] = {' ', attribute};
}

void next_line(ScreenMemory& screen) {
    if (screen.cursor_row + 1 < kScreenRows) {
        ++screen.cursor_row;
    } else {
        scroll_up(screen);
    }
}

void put_character(ScreenMemory& screen, std::uint8_t character) {
    // Wrapping waits for the next character, so filling the bottom right cell does not scroll by
    // itself.
    if (screen.cursor_column >= kScreenColumns) {
        screen.cursor_column = 0;
        next_line(screen);
    }
    ScreenCell& cell = screen.cells[screen.cursor_row * kScreenColumns + screen.cursor_column];
    cell.character = character;
    ++screen.cursor_column;
}

void teletype_one(ScreenMemory& screen, std::uint8_t c) {
    switch (c) {
        case '\r':
            screen.cursor_column = 0;
            break;
        case '\n':
            next_line(screen);
            break;
        case '\b':
            if (screen.cursor_column > 0) --screen.cursor_column;
            break;
        case '\t':
            // Writes at least one space: from column 1 it fills 1 to 7 and stops at 8.
            do put_character(screen, ' ');
            while (screen.cursor_column % 8 != 0 && screen.cursor_column < kScreenColumns);
            break;
        case 7:
            break;  // the bell is the speaker's business
        default:
            put_character(screen, c);
    }
}

}  // namespace

void screen_teletype(std::string_view bytes) {
    ScreenMemory& screen = screen_memory();
    // A row past the end would put the cell index outside the array.
    if (screen.cursor_row >= kScreenRows) screen.cursor_row = kScreenRows - 1;
    for (char c : bytes) teletype_one(screen, static_cast<std::uint8_t>(c));
    ++screen.generation;
}

}  // namespace qb::platform

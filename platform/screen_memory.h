// Text-mode screen memory: 25 rows of 80 cells, each a character code (code page 437) and an
// attribute byte, plus the hardware cursor.  Lives in the machine block, so the next program
// finds the screen as the last one left it.  Backends (terminal, headless) only read it.
#pragma once

#include <cstdint>

namespace qb::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

enum class CursorShape : std::uint8_t { hidden = 0, insert = 1, overwrite = 2 };

struct ScreenCell {
    std::uint8_t character;
    std::uint8_t attribute;  // bits 0-3 foreground, 4-6 background, 7 blink
};

struct ScreenMemory {
    ScreenCell cells[kScreenCells];
    std::uint8_t cursor_row;     // 0-based
    std::uint8_t cursor_column;  // 0-based
    CursorShape cursor_shape;
    std::uint8_t border_colour;
    std::uint32_t generation;  // bumped by every write, so a backend can skip an unchanged flush
};

}  // namespace qb::platform

// What the console keeps in the machine block so that it outlives each program of the session:
// the terminal's original mode, what the terminal shows, and the key script's position.
// It fills the block's key-script area (platform/machine_block.h), which starts zero-filled.
//
// States of the terminal over a session:
//   untouched --console_prepare_terminal / first console_start--> prepared (raw, alternate
//   screen, `original_termios` saved) --console_restore_terminal--> untouched.
// An exec between programs leaves it prepared; `shown` tells the next program what is on the
// glass, so it draws only the cells that differ.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/machine_block.h"
#include "platform/screen_memory.h"

namespace qb::console {

// The terminal's copy of the screen as the last flush left it.
struct ShownScreen {
    platform::ScreenCell cells[platform::kScreenCells];
    std::uint8_t valid;        // 0: unknown, the next flush redraws everything
    std::uint8_t shape_known;  // 0: the cursor shape must be sent again
    platform::CursorShape shape;
    std::uint8_t cursor_known;  // 0: the cursor must be placed again
    std::uint8_t cursor_row, cursor_column;
    std::uint16_t rows, columns;  // terminal size when `cells` was drawn
};

struct ConsoleState {
    std::uint32_t magic;  // kConsoleMagic once set up in this block
    std::uint32_t script_position;
    std::uint8_t prepared;  // raw mode and alternate screen are on, original_termios is valid
    struct termios original_termios;
    ShownScreen shown;
};

inline constexpr std::uint32_t kConsoleMagic = 0x31435142;  // "BQC1"
static_assert(sizeof(ConsoleState) <= platform::kKeyScriptBytes,
              "console state must fit the key-script area");

}  // namespace qb::console

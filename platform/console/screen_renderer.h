// Turns screen memory into terminal output: only the cells that differ from what the terminal
// shows, in one buffer, with one SGR per change of attribute and a cursor move only where a run
// of changes starts.  Pure: no I/O, so tests read the bytes.
#pragma once

#include <string>

#include "platform/console/console_state.h"
#include "platform/screen_memory.h"

namespace qb::console {

enum class CursorStyle : std::uint8_t {
    decscusr,      // CSI Ps SP q (xterm, VTE, tmux)
    linux_console  // CSI ? n c
};

struct TerminalTraits {
    bool bright_colours = true;  // SGR 90-97; else bold + 30-37 (8-colour terminals)
    bool monochrome = false;     // attributes as on a monochrome adapter: bold, underline, reverse
    CursorStyle cursor = CursorStyle::decscusr;
};

// The SGR sequence for an attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).
std::string sgr_for(std::uint8_t attribute, const TerminalTraits& traits);

// Appends what makes the terminal show `screen` and updates `shown` to match.  With
// `shown.valid` clear every cell is drawn.
void render_changes(const platform::ScreenMemory& screen, ShownScreen& shown,
                    const TerminalTraits& traits, std::string& out);

}  // namespace qb::console

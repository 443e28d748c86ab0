// Entering and leaving the session's terminal mode: raw input, the alternate screen, xterm's
// "meta sends escape".  restore_terminal uses only write() and tcsetattr(), so a fatal-signal
// handler may call it.
#pragma once

#include "platform/console/console_state.h"

namespace qb::console {

inline constexpr int kTerminalIn = 0;   // the keyboard
inline constexpr int kTerminalOut = 1;  // the glass

// True when both standard input and output are a terminal.
bool have_terminal();

// Saves the original termios in `state` and switches to the session's mode, once per session:
// a no-op when `state.prepared` is already set.  False (nothing changed) when there is no
// terminal or its mode cannot be set.
bool prepare_terminal(ConsoleState& state);

// Back to the original mode and the normal screen; clears `state.prepared`.
void restore_terminal(ConsoleState& state);

}  // namespace qb::console

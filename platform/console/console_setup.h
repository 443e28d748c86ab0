// Assembling the console of one program from the session's configuration.  console_start (in
// console_start.cpp) calls this over the machine block; tests and tools may call it over their
// own state.
#pragma once

#include <functional>
#include <string>

#include "platform/console/console_state.h"
#include "platform/console/screen_renderer.h"
#include "platform/platform_config.h"

namespace qb::console {

// Installs keyboard, display and speaker: headless (screen memory only, tones to the sound log)
// or terminal (prepared here when no launcher did it), keys from the key script when one is set.
// `end_of_keys` runs when a script or a headless session has no more keys and must not return.
// Returns an error line ("key script ...: line 3: ...", "no terminal ...") or "".
// `state`, `screen` and `config` must outlive the console (they live in the machine block).
std::string assemble_console(ConsoleState& state, platform::ScreenMemory& screen,
                             const platform::PlatformConfig& config,
                             std::function<void()> end_of_keys);

// What the terminal named by TERM can show (via terminfo: number of colours).
TerminalTraits detect_terminal_traits(bool monochrome);

// After this, fatal signals and exit() put the terminal back before the program ends.
void restore_terminal_on_exit(ConsoleState& state);

// Restores the terminal (when it is prepared) and writes the last screen again on the normal
// screen: leaving the alternate screen would take the closing banner, or the screen a program
// stopped on, with it.  Not for signal handlers (it allocates).
void leave_terminal(ConsoleState& state);

}  // namespace qb::console

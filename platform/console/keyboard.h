// The keyboard as the programs see it.  A key string is one character (an ordinary key) or a
// zero character followed by the scan code (an extended key); see platform/key_codes.h.
// Which backend answers (terminal, or a key script in headless sessions) is chosen at start-up.
#pragma once

#include <string>

namespace qb::console {

// Waits for a key without echo.  Flushes the screen to the display first.  When a key script
// runs out the session ends here (exit code 3, the last screen written); it never hangs.
std::string read_key();
// True when a key is waiting; the key is not removed.
bool key_waiting();
// Throws away every key typed ahead.
void discard_pending_keys();

}  // namespace qb::console

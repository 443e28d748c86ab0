// The display backend that shows screen memory: a real terminal, or nothing (headless).
#pragma once

namespace qb::console {

// Shows what changed in screen memory.  Cheap when nothing changed; screen primitives call
// display_touched() after each write so that long runs still show progress (at most every ~16 ms).
void display_flush();
void display_touched();

// The launcher, once, before it starts the first program: when the session has a terminal,
// records its original mode, switches to raw mode and the alternate screen.  Programs find the
// terminal prepared and only draw what changed.  Needs the machine block with its PlatformConfig
// filled (a missing block is asserted in debug builds).
void console_prepare_terminal();

// Every program, after attaching the machine block: picks the backend from PlatformConfig
// (headless, or terminal) and opens the key script when one is set.  A bad key script or a
// missing terminal is reported in one line on stderr and ends the program with status 2.
void console_start();

// Puts the terminal back as it was before the session: colours reset, cursor shown, normal
// screen, original termios.  The launcher calls it after the chain ends or crashes; harmless
// when there is nothing to restore.
void console_restore_terminal();

// Writes the screen to PlatformConfig.screen_dump (when set): 25 lines of 80 characters, UTF-8,
// code page 437 glyphs.  The last program or the launcher calls it at a normal session end; a key
// script that runs out writes it by itself.
void write_screen_dump();

}  // namespace qb::console

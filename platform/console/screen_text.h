// The screen as text: 25 lines of 80 characters, each cell's code page 437 glyph as UTF-8 and a
// line feed after every line (code 0 is a blank, code 255 the no-break space U+00A0).  This is
// the form of key-script snapshots and of the session's --screen file.
#pragma once

#include <string>

#include "platform/screen_memory.h"

namespace qb::console {

std::string screen_text(const platform::ScreenMemory& screen);
// What stays on the terminal's normal screen when the session leaves its alternate screen, so
// the last screen (the closing banner, or where a program stopped) is still there to read: the
// rows from the top to the last one that is not blank, or to the row above the cursor when the
// cursor is lower, each without trailing blanks and ended by CR LF.  The shell's prompt then
// comes where the cursor was.
std::string farewell_text(const platform::ScreenMemory& screen);
// Writes the text to a host file (replacing it); false with a one-line reason on failure.
bool write_screen_text(const platform::ScreenMemory& screen, const std::string& path,
                       std::string* error);

}  // namespace qb::console

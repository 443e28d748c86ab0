// Leaving the system: the database is closed, the closing banner shown and the session ends.
#pragma once

namespace qb::qxmain {

// Closes the database and every file, shows the closing banner, shuts the file manager down,
// makes the program directory current and ends the session.
[[noreturn]] void leave_system();

// The closing banner alone (drawn in the colours the display type asks for).
void draw_closing_banner();

}  // namespace qb::qxmain

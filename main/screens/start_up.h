// QXMAIN's start-up: what happens each time QXMAIN starts, at the beginning of a session and
// whenever another program returns to it, and again after a database was selected, renamed or
// erased.
#pragma once

namespace qb::qxmain {

// Runs QXMAIN: the start-up sequence, then the main menu, and the start-up again whenever a
// screen asks for it.  Never returns: the session goes on in another program or ends.
[[noreturn]] void run_qxmain();

// The "No Database Files!" notice.  Returns when F4 changed the location (the caller rescans);
// Esc leaves the system, F3 and F5 start their modules.
void no_database_notice();

}  // namespace qb::qxmain

// Kept apart: <term.h> defines macros (columns, lines, tone ...) that clash with our names.
#include <cstdlib>
#include <cstring>

#include "platform/console/console_setup.h"
#include "platform/console/terminal_mode.h"

#include <curses.h>
#include <term.h>

namespace qb::console {

TerminalTraits detect_terminal_traits(bool monochrome) {
    TerminalTraits traits;
    traits.monochrome = monochrome;
    int status = 0;
    if (setupterm(nullptr, kTerminalOut, &status) == OK) {
        const int colours = tigetnum(const_cast<char*>("colors"));
        traits.bright_colours = colours < 0 || colours >= 16;  // unknown: assume a modern terminal
    }
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strncmp(term, "linux", 5) == 0)
        traits.cursor = CursorStyle::linux_console;
    return traits;
}

}  // namespace qb::console

/*
 * Moves the terminal into a session's raw mode and back, keeping the saved settings and the
 * prepared flag in ConsoleState. The flag pairs the two calls: preparing twice or restoring twice
 * does nothing the second time.
 */
#include "platform/console/terminal_mode.h"

#include <unistd.h>

#include <cerrno>

namespace qb::console {
namespace {

// Alternate screen, meta sends escape (xterm's Alt-letters as ESC letter), cleared, cursor off.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?1036h\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
// Colours reset, cursor shape default and shown, meta mode off, normal screen.
constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1036l\x1b[?1049l";

void write_all(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(kTerminalOut, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

bool have_terminal() {
    return ::isatty(kTerminalIn) == 1 && ::isatty(kTerminalOut) == 1;
}

bool prepare_terminal(ConsoleState& state) {
    if (state.prepared) return true;
    if (!have_terminal()) return false;
    struct termios original;
    if (::tcgetattr(kTerminalIn, &original) != 0) return false;
    struct termios raw = original;
    ::cfmakeraw(&raw);
    // With VMIN 1 and VTIME 0 a read() blocks until one byte is there and has no timeout of its
    // own.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(kTerminalIn, TCSAFLUSH, &raw) != 0) return false;
    // Stored only once the switch has succeeded, so a false return leaves the state untouched.
    state.original_termios = original;
    state.prepared = 1;
    // The screen is about to be cleared, so nothing recorded about its contents or cursor holds
    // any longer.
    state.shown.valid = 0;
    state.shown.shape_known = 0;
    state.shown.cursor_known = 0;
    // The minus 1 leaves out the terminating NUL.
    write_all(kEnter, sizeof kEnter - 1);
    return true;
}

void restore_terminal(ConsoleState& state) {
    if (!state.prepared) return;
    write_all(kLeave, sizeof kLeave - 1);
    ::tcsetattr(kTerminalIn, TCSAFLUSH, &state.original_termios);
    state.prepared = 0;
    state.shown.valid = 0;
}

}  // namespace qb::console

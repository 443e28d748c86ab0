/*
 * Keeps a terminal in step with screen memory. Each flush asks for the terminal's size, then
 * either puts up the request to enlarge it or lets render_changes fill a buffer, which goes out in
 * one call. The shown_ record links both paths: whatever erases the glass also clears its valid
 * flag, so the next render does not build on cells that are gone.
 */
#include "platform/console/terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/terminal_mode.h"
#include "platform/console/terminal_room.h"

namespace qb::console {
namespace {

struct TerminalSize {
    int rows, columns;
};

// A terminal that does not say its size is taken to be exactly big enough.
TerminalSize terminal_size() {
    struct winsize size {};
    // A zero in either dimension also counts as unknown; taken literally it would bring up the
    // too-small text.
    if (::ioctl(kTerminalOut, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return {platform::kScreenRows, platform::kScreenColumns};
    return {size.ws_row, size.ws_col};
}

}  // namespace

void write_to_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(kTerminalOut, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone; nothing sensible is left to do
        // A write may take only part of the bytes: after 100 of 300, the loop goes on with the
        // other 200.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TerminalDisplay::show_too_small(int rows, int columns) {
    // An unchanged size with valid at 0 is taken to mean that the text is already up, so repeated
    // flushes do not redraw it.
    if (shown_.rows == rows && shown_.columns == columns && shown_.valid == 0) return;
    buffer_ = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    buffer_ += too_small_text(rows, columns, inside_tmux());
    write_to_terminal(buffer_);
    shown_.valid = 0;
    shown_.shape_known = 0;
    shown_.cursor_known = 0;
    shown_.rows = static_cast<std::uint16_t>(rows);
    shown_.columns = static_cast<std::uint16_t>(columns);
}

void TerminalDisplay::flush() {
    // Stamped before the size check, so touched() also spaces out flushes that end in the
    // too-small text.
    last_flush_ = std::chrono::steady_clock::now();
    const TerminalSize size = terminal_size();
    if (size.rows < platform::kScreenRows || size.columns < platform::kScreenColumns) {
        show_too_small(size.rows, size.columns);
        return;
    }
    buffer_.clear();
    if (shown_.rows != size.rows || shown_.columns != size.columns) {
        // New size (or first flush of the session): blank what lies outside the 80 x 25 cells.
        buffer_ = "\x1b[0m\x1b[H\x1b[2J";
        shown_.valid = 0;
        shown_.cursor_known = 0;
        shown_.rows = static_cast<std::uint16_t>(size.rows);
        shown_.columns = static_cast<std::uint16_t>(size.columns);
    }
    render_changes(screen_, shown_, traits_, buffer_);
    if (!buffer_.empty()) write_to_terminal(buffer_);
}

void TerminalDisplay::touched() {
    if (std::chrono::steady_clock::now() - last_flush_ >= kTouchInterval) flush();
}

}  // namespace qb::console

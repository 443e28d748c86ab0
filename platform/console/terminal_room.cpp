/*
 * Works out how a terminal below 80 x 25 could grow and asks for it, with an escape sequence or,
 * inside tmux, with a tmux command. room_request only computes the request, ask_for_room measures
 * the terminal and carries it out, and too_small_text words the advice for the user. The pane id
 * decides which part of a request is filled, and at most one is. Success is not checked here; the
 * display measures the size again at each flush.
 */
#include "platform/console/terminal_room.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/console/terminal_display.h"
#include "platform/console/terminal_mode.h"
#include "platform/screen_memory.h"

// POSIX leaves this declaration to the program. The child gets the same environment, so tmux can
// find its server through TMUX.
extern char** environ;

namespace qb::console {
namespace {

std::string current_tmux_pane() {
    const char* inside = std::getenv("TMUX");
    const char* pane = std::getenv("TMUX_PANE");
    // An empty result stands for "not inside tmux"; inside_tmux() and room_request() rely on that.
    return inside != nullptr && *inside != '\0' && pane != nullptr ? pane : "";
}

// tmux is started directly with its arguments (no shell), quietly, and waited for.
void run_tmux(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = "tmux";
    argv.push_back(program.data());
    // argv needs writable char pointers, hence a copy. The pointers lead into these strings, so
    // words must not change or go away before the spawn.
    std::vector<std::string> words = args;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps tmux from reading the user's keys or writing over the screen.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // If tmux cannot be started, the request is dropped and the pane keeps its size.
    if (posix_spawnp(&child, "tmux", &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Reaps the child, waiting again when a signal interrupts.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

bool inside_tmux() {
    return !current_tmux_pane().empty();
}

RoomRequest room_request(int rows, int columns, const std::string& pane) {
    RoomRequest request;
    if (rows <= 0 || columns <= 0) return request;
    if (rows >= platform::kScreenRows && columns >= platform::kScreenColumns) return request;
    // Each dimension can only grow: 24 x 120 asks for 25 rows and 120 columns, so a wide window is
    // not narrowed.
    const int want_rows = std::max(rows, platform::kScreenRows);
    const int want_columns = std::max(columns, platform::kScreenColumns);
    if (!pane.empty()) {
        request.tmux_args = {"resize-pane", "-t", pane};
        // Only a dimension that falls short is named: a pane of 24 x 100 gets "-y 25" and no "-x".
        if (rows < platform::kScreenRows)
            request.tmux_args.insert(request.tmux_args.end(), {"-y", "25"});
        if (columns < platform::kScreenColumns) {
            request.tmux_args.insert(request.tmux_args.end(), {"-x", "80"});
        }
        return request;
    }
    request.escape =
        "\x1b[8;" + std::to_string(want_rows) + ";" + std::to_string(want_columns) + "t";
    return request;
}

void ask_for_room() {
    struct winsize size {};
    if (::ioctl(kTerminalOut, TIOCGWINSZ, &size) != 0) return;
    const RoomRequest request = room_request(size.ws_row, size.ws_col, current_tmux_pane());
    if (!request.escape.empty()) write_to_terminal(request.escape);
    if (!request.tmux_args.empty()) run_tmux(request.tmux_args);
}

std::string too_small_text(int rows, int columns, bool in_tmux) {
    std::string text = "The terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
                       " characters; QUILLBASE needs at least 80 x 25. Please enlarge the window.";
    // Raw mode turns off output processing, so a bare LF would move down without going back to the
    // first column.
    text += "\r\n\r\n";
    if (in_tmux) {
        text +=
            "In tmux: make the pane taller (tmux resize-pane -y 25), or the terminal tmux\r\n"
            "runs in one line taller; a tmux window of its own size is 80 x 24 by default.";
    } else {
        text +=
            "Make the window one line taller, or start the terminal at that size, e.g.\r\n"
            "xterm -geometry 80x25 or gnome-terminal --geometry=80x25.";
    }
    return text;
}

}  // namespace qb::console

// Room for the 80 x 25 cells: a terminal that is smaller is asked to grow where it can be asked
// (xterm's window-size request; the pane when running inside tmux), never to shrink in either
// direction, and the too-small screen says how to get the room where it cannot.
#pragma once

#include <string>
#include <vector>

namespace qb::console {

struct RoomRequest {
    std::string escape;                  // bytes for the terminal (xterm's CSI 8 ; rows ; cols t)
    std::vector<std::string> tmux_args;  // a tmux command (without "tmux") for the pane
    bool empty() const { return escape.empty() && tmux_args.empty(); }
};

// What to ask of a terminal of `rows` x `columns` (nothing when it has the room or does not
// say its size).  `tmux_pane` is $TMUX_PANE when running inside tmux, else empty.
RoomRequest room_request(int rows, int columns, const std::string& tmux_pane);

// Sends the request for the terminal on standard output, once at the start of a session.
void ask_for_room();

// The text of the too-small screen, lines separated by CR LF.
std::string too_small_text(int rows, int columns, bool in_tmux);
// True when running inside tmux (TMUX and TMUX_PANE are set).
bool inside_tmux();

}  // namespace qb::console

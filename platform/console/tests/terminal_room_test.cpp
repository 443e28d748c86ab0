// Asking a small terminal for the 80 x 25 cells: never less than it has, nothing when it has them.
#include "platform/console/terminal_room.h"

#include <gtest/gtest.h>

namespace qb::console {
namespace {

TEST(TerminalRoom, SmallTerminalsAreAskedToGrowAndLargeOnesAreLeftAlone) {
    struct Case {
        int rows, columns;
        const char* pane;
        std::string escape;
        std::vector<std::string> tmux;
    } cases[] = {
        {25, 80, "", "", {}},
        {60, 200, "", "", {}},
        {0, 0, "", "", {}},  // the terminal does not say its size
        {24, 80, "", "\x1b[8;25;80t", {}},
        {24, 132, "", "\x1b[8;25;132t", {}},  // wider stays wider
        {50, 70, "", "\x1b[8;50;80t", {}},    // taller stays taller
        {24, 80, "%3", "", {"resize-pane", "-t", "%3", "-y", "25"}},
        {30, 60, "%1", "", {"resize-pane", "-t", "%1", "-x", "80"}},
        {40, 100, "%1", "", {}},
    };
    for (const Case& c : cases) {
        const RoomRequest request = room_request(c.rows, c.columns, c.pane);
        EXPECT_EQ(request.escape, c.escape) << c.rows << "x" << c.columns << c.pane;
        EXPECT_EQ(request.tmux_args, c.tmux) << c.rows << "x" << c.columns << c.pane;
    }
}

TEST(TerminalRoom, TheTooSmallScreenSaysHowToGetTheRoom) {
    const std::string plain = too_small_text(24, 80, false);
    EXPECT_EQ(
        plain.rfind("The terminal is 80 x 24 characters; QUILLBASE needs at least 80 x 25.", 0),
        0u);
    EXPECT_NE(plain.find("xterm -geometry 80x25"), std::string::npos);
    EXPECT_NE(too_small_text(24, 80, true).find("tmux resize-pane -y 25"), std::string::npos);
}

}  // namespace
}  // namespace qb::console

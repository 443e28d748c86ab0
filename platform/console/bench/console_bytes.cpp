// Bytes the terminal backend writes: a full-screen redraw (every cell a different glyph and
// colour, the worst case, and a typical screen), a one-cell change, and a flush with nothing
// changed.  Also the time the renderer takes for each.  Usage: console_bytes
#include <chrono>
#include <cstdio>

#include "platform/console/screen_renderer.h"

namespace {

using namespace qb::platform;
using namespace qb::console;

void fill_worst(ScreenMemory& screen) {
    for (int i = 0; i < kScreenCells; ++i)
        screen.cells[i] = {static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(i)};
}

// A menu screen: title bar, text in screen normal, a highlighted bar, a legend line.
void fill_typical(ScreenMemory& screen) {
    for (int i = 0; i < kScreenCells; ++i) {
        const int row = i / kScreenColumns, column = i % kScreenColumns;
        std::uint8_t attribute = 0x17;
        if (row == 0 || row == 24) attribute = 0x30;
        if (row == 8 && column >= 20 && column < 50) attribute = 0x70;
        const bool text = column >= 20 && column < 20 + (row * 5) % 40;
        screen.cells[i] = {static_cast<std::uint8_t>(text ? 'A' + row % 26 : ' '), attribute};
    }
    for (int column = 0; column < kScreenColumns; ++column)
        screen.cells[22 * kScreenColumns + column] = {0xCD, 0x17};
}

std::size_t measure(const char* what, ScreenMemory& screen, ShownScreen& shown) {
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kRounds = 1000;
    std::size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        ShownScreen copy = shown;
        out.clear();
        render_changes(screen, copy, TerminalTraits{}, out);
        bytes = out.size();
        if (round == kRounds - 1) shown = copy;
    }
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        kRounds;
    std::printf("%-34s %6zu bytes  %8.2f us\n", what, bytes, micros);
    return bytes;
}

}  // namespace

int main() {
    ScreenMemory screen{};
    ShownScreen shown{};
    fill_worst(screen);
    measure("full redraw, every cell different", screen, shown);
    shown = ShownScreen{};
    fill_typical(screen);
    measure("full redraw, menu screen", screen, shown);
    measure("nothing changed", screen, shown);
    screen.cells[12 * kScreenColumns + 40] = {'X', 0x1E};
    measure("one cell changed", screen, shown);
    screen.cells[12 * kScreenColumns + 41] = {'Y', 0x1E};
    screen.cursor_shape = CursorShape::overwrite;
    screen.cursor_row = 12;
    screen.cursor_column = 42;
    measure("one cell + cursor shown and placed", screen, shown);
    return 0;
}

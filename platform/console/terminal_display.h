// Shows screen memory on a real terminal: the top left 80 x 25 cells of a terminal at least that
// large, or a request to enlarge a smaller one that says how.
#pragma once

#include <chrono>
#include <string>

#include "platform/console/console_backends.h"
#include "platform/console/screen_renderer.h"

namespace qb::console {

class TerminalDisplay final : public DisplayBackend {
  public:
    // `screen` and `shown` must outlive this object (both live in the machine block).
    TerminalDisplay(const platform::ScreenMemory& screen, ShownScreen& shown, TerminalTraits traits)
        : screen_(screen), shown_(shown), traits_(traits) {}

    void flush() override;
    // Flushes when the last flush is at least kTouchInterval old, so long runs show progress
    // without being bound by terminal output.
    void touched() override;

    static constexpr std::chrono::milliseconds kTouchInterval{16};

  private:
    void show_too_small(int rows, int columns);

    const platform::ScreenMemory& screen_;
    ShownScreen& shown_;
    TerminalTraits traits_;
    std::string buffer_;
    std::chrono::steady_clock::time_point last_flush_{};
};

// Writes all of `bytes` to the terminal, retrying after signals.
void write_to_terminal(std::string_view bytes);

}  // namespace qb::console

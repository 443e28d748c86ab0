// The keyboard of a real terminal: bytes from standard input through the KeyDecoder, with the
// Esc delay measured by poll().
#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "platform/console/console_backends.h"
#include "platform/console/key_decoder.h"

namespace qb::console {

class TerminalKeys final : public KeySource {
  public:
    // `on_signal` runs when a signal (a window resize) interrupts the wait.
    TerminalKeys(std::uint8_t erase_byte, int escape_delay_ms, std::function<void()> on_signal)
        : erase_byte_(erase_byte),
          escape_delay_ms_(escape_delay_ms),
          decoder_(erase_byte),
          on_signal_(std::move(on_signal)) {}

    std::optional<std::string> next_key() override;
    // True when a key is decoded or bytes of one have arrived (a lone Esc counts).  The terminal
    // is asked at most every kPollInterval: a long run asks between any two records, and a system
    // call each time would cost more than the records.
    bool key_waiting() override;
    static constexpr std::chrono::microseconds kPollInterval{500};
    void discard_pending() override;
    // The terminal is gone (end of input): the program ends.
    [[noreturn]] void out_of_keys() override;

  private:
    bool read_available();
    bool input_ready(int timeout_ms, bool* interrupted);

    std::uint8_t erase_byte_;
    int escape_delay_ms_;
    KeyDecoder decoder_;
    std::function<void()> on_signal_;
    std::vector<std::string> decoded_;
    std::size_t next_ = 0;
    std::chrono::steady_clock::time_point last_poll_{};
};

// The delay after a lone ESC: longer over ssh, where a sequence may arrive in pieces.
int default_escape_delay_ms();

}  // namespace qb::console

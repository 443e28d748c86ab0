#include "platform/console/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/console/terminal_mode.h"

namespace qb::console {

int default_escape_delay_ms() {
    return std::getenv("SSH_CONNECTION") != nullptr ? 100 : 40;
}

bool TerminalKeys::input_ready(int timeout_ms, bool* interrupted) {
    struct pollfd input {
        kTerminalIn, POLLIN, 0
    };
    const int ready = ::poll(&input, 1, timeout_ms);
    *interrupted = ready < 0 && errno == EINTR;
    return ready > 0;
}

// False at end of input or on a read error: the terminal is gone.  One byte at a time: what the
// user typed ahead beyond the key being read stays with the terminal, so that the next program
// of the session gets it when this one hands over.
bool TerminalKeys::read_available() {
    unsigned char byte = 0;
    ssize_t count;
    do {
        count = ::read(kTerminalIn, &byte, 1);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) return false;
    decoder_.feed(byte, decoded_);
    return true;
}

std::optional<std::string> TerminalKeys::next_key() {
    while (next_ == decoded_.size()) {
        decoded_.clear();
        next_ = 0;
        bool interrupted = false;
        const int timeout = decoder_.pending() ? escape_delay_ms_ : -1;
        if (input_ready(timeout, &interrupted)) {
            if (!read_available()) return std::nullopt;
        } else if (interrupted) {
            on_signal_();
        } else if (decoder_.pending()) {
            decoder_.expire(decoded_);
        } else {
            return std::nullopt;  // poll failed for good
        }
    }
    return std::move(decoded_[next_++]);
}

bool TerminalKeys::key_waiting() {
    if (next_ == decoded_.size()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_poll_ >= kPollInterval) {
            last_poll_ = now;
            bool interrupted = false;
            if (input_ready(0, &interrupted)) read_available();
        }
    }
    return next_ < decoded_.size() || decoder_.pending();
}

void TerminalKeys::discard_pending() {
    bool interrupted = false;
    while (input_ready(0, &interrupted) && read_available()) {
    }
    decoded_.clear();
    next_ = 0;
    decoder_ = KeyDecoder(erase_byte_);
}

void TerminalKeys::out_of_keys() {
    std::exit(1);
}

}  // namespace qb::console

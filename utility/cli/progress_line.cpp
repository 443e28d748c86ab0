/*
 * Rewrites one terminal line on stderr as work proceeds and erases it on clear() or destruction.
 */
#include "utility/cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace qb::utility {

ProgressLine::ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(const std::string& phase, std::uint32_t done, std::uint32_t total) {
    if (!terminal_) return;
    // A count below the last one shown means a new run; testing it first also keeps the unsigned
    // subtraction from wrapping. With kStep 4096, 5000 after 4096 is skipped.
    const bool due = phase != phase_ || done == total || done < shown_ || done - shown_ >= kStep;
    if (!due) return;
    phase_ = phase;
    shown_ = done;
    std::string line = "\r\x1b[K" + phase + " " + std::to_string(done);
    if (total > 0) line += " of " + std::to_string(total);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    written_ = true;
}

void ProgressLine::clear() {
    if (!written_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    written_ = false;
    phase_.clear();
    shown_ = 0;
}

}  // namespace qb::utility

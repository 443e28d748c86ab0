// The progress of a long command (import, export, pack, reconfigure, index builds) on stderr,
// only when stderr is a terminal: one line, "PHASE done of total", rewritten in place every few
// thousand records and cleared when the command ends.  Redirected to a file or a pipe, stderr
// gets nothing from it, so scripts see only the messages.
#pragma once

#include <cstdint>
#include <string>

namespace qb::utility {

class ProgressLine {
  public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `total` 0: not known ("PHASE done").
    void show(const std::string& phase, std::uint32_t done, std::uint32_t total);
    // Clears the line (before the command prints its result).
    void clear();

    static constexpr std::uint32_t kStep = 4096;  // records between two updates

  private:
    bool terminal_ = false;
    bool written_ = false;
    std::string phase_;
    std::uint32_t shown_ = 0;
};

}  // namespace qb::utility

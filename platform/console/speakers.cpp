/*
 * Provides two places for tones to go: a text file that gains one line per tone, and the
 * terminal's bell or a brief screen flash. The factories at the end return either one as a
 * SoundSink, so the caller need not know which it holds. A log that cannot be written does not
 * stop the caller; the first failure is reported on stderr and later ones pass silently.
 */
#include "platform/console/speakers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/console/key_queue.h"
#include "platform/console/terminal_display.h"

namespace qb::console {
namespace {

class SoundLog final : public SoundSink {
  public:
    explicit SoundLog(std::string path) : path_(std::move(path)) {}

    void tone(int frequency, int units) override {
        const std::string line = std::to_string(frequency) + " " + std::to_string(units) + "\n";
        // No descriptor is kept between tones, and O_APPEND adds each line after whatever is
        // already in the file.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const bool written =
            fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (!written && !reported_) {
            std::fprintf(stderr, "cannot write the sound log %s: %s\n", path_.c_str(),
                         std::strerror(error));
            reported_ = true;
        }
    }

  private:
    std::string path_;
    bool reported_ = false;
};

class TerminalBell final : public SoundSink {
  public:
    explicit TerminalBell(platform::BellMode mode) : mode_(mode) {}

    void tone(int, int units) override {
        // With kShortestBell at 10, a click of 5 units ends here while a buzz of 15 goes on.
        if (units < kShortestBell || mode_ == platform::BellMode::off) return;
        if (mode_ == platform::BellMode::bell) return write_to_terminal("\a");
        write_to_terminal("\x1b[?5h");  // reverse video for a moment
        // Blocks the caller for 100 ms; without the pause the flash would be over too soon to be
        // seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        write_to_terminal("\x1b[?5l");
    }

  private:
    platform::BellMode mode_;
};

}  // namespace

std::unique_ptr<SoundSink> make_sound_log(const std::string& path) {
    if (path.empty()) return make_sound_recorder();
    return std::make_unique<SoundLog>(path);
}

std::unique_ptr<SoundSink> make_terminal_bell(platform::BellMode mode) {
    return std::make_unique<TerminalBell>(mode);
}

}  // namespace qb::console

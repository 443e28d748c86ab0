// The pieces the console is assembled from at start-up: where keys come from (the terminal, a key
// script, a test queue), what shows screen memory (a terminal, or nothing) and where tones go.
// keyboard.h, display.h and speaker.h forward to whatever is installed here.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qb::console {

class KeySource {
  public:
    virtual ~KeySource() = default;
    // The next key string, waiting for it; nullopt when no key will ever come.
    virtual std::optional<std::string> next_key() = 0;
    virtual bool key_waiting() = 0;
    virtual void discard_pending() = 0;
    // Called when next_key gave nullopt: a session ends here, a unit test sees an exception.
    [[noreturn]] virtual void out_of_keys() = 0;
};

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;
    virtual void flush() = 0;
    // Screen memory changed; a backend may flush when enough time has passed.
    virtual void touched() = 0;
};

class SoundSink {
  public:
    virtual ~SoundSink() = default;
    virtual void tone(int frequency, int units) = 0;
};

// What read_key, display_flush and tone use.  Before console_start (or a test queue) nothing is
// shown, no key ever comes and tones are kept in memory.
struct Console {
    std::unique_ptr<KeySource> keys;
    std::unique_ptr<DisplayBackend> display;
    std::unique_ptr<SoundSink> sounds;
};

Console& console();

// Shows nothing: the headless display, where screen memory is the output.
std::unique_ptr<DisplayBackend> make_no_display();

}  // namespace qb::console

#include <stdexcept>

#include "platform/console/console_backends.h"
#include "platform/console/key_queue.h"

namespace qb::console {
namespace {

class NoKeys final : public KeySource {
  public:
    std::optional<std::string> next_key() override { return std::nullopt; }
    bool key_waiting() override { return false; }
    void discard_pending() override {}
    [[noreturn]] void out_of_keys() override {
        throw KeysExhausted("read_key: no keyboard (console not started)");
    }
};

class NoDisplay final : public DisplayBackend {
  public:
    void flush() override {}
    void touched() override {}
};

Console make_default_console() {
    Console c;
    c.keys = std::make_unique<NoKeys>();
    c.display = make_no_display();
    c.sounds = make_sound_recorder();
    return c;
}

}  // namespace

std::unique_ptr<DisplayBackend> make_no_display() {
    return std::make_unique<NoDisplay>();
}

Console& console() {
    // Built on the first call and shared from then on; callers replace its members through the
    // returned reference.
    static Console instance = make_default_console();
    return instance;
}

}  // namespace qb::console

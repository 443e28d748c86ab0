// The public keyboard, display and speaker calls: each forwards to the installed console piece.
#include "platform/console/keyboard.h"

#include "platform/console/console_backends.h"
#include "platform/console/display.h"
#include "platform/console/speaker.h"

namespace qb::console {

std::string read_key() {
    console::Console& c = console::console();
    c.display->flush();
    std::optional<std::string> key = c.keys->next_key();
    if (!key) c.keys->out_of_keys();
    return *std::move(key);
}

// A program that polls for a key is waiting (a timed pause, a long run that can be
// interrupted): what it wrote must reach the glass, at most every ~16 ms.
bool key_waiting() {
    console::Console& c = console::console();
    c.display->touched();
    return c.keys->key_waiting();
}

void discard_pending_keys() {
    console::console().keys->discard_pending();
}

void display_flush() {
    console::console().display->flush();
}

void display_touched() {
    console::console().display->touched();
}

void tone(int frequency, int units) {
    console::console().sounds->tone(frequency, units);
}

}  // namespace qb::console

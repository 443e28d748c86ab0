// A keyboard for unit tests: keys are queued in-process and read_key returns them in order;
// tones are kept in memory and handed out by take_sounds.
//
// key_waiting is true while the queue holds a key.  read_key on an empty queue throws
// KeysExhausted, so a test that reads one key too many fails instead of hanging.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qb::console {

struct KeysExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Appends key strings (see key_codes.h) to the test queue and makes it the keyboard.
void queue_test_keys(std::vector<std::string> keys);
// Keys still queued (not yet read).
std::size_t queued_test_keys();
// Every tone since the last call, each as "frequency units", oldest first.
std::vector<std::string> take_sounds();

class SoundSink;
// The in-memory tone log that take_sounds reads.
std::unique_ptr<SoundSink> make_sound_recorder();

}  // namespace qb::console

/*
 * Replaces the console's keyboard and speaker with in-memory ones for tests. The first
 * queue_test_keys call installs a key queue and a tone recorder together, and later calls append
 * to the same queue while it remains installed. Tones go to one process-wide log, which
 * take_sounds empties.
 */
#include "platform/console/key_queue.h"

#include <deque>

#include "platform/console/console_backends.h"

namespace qb::console {
namespace {

std::vector<std::string>& sound_log() {
    // Kept outside the recorder object, so logged tones survive when the console's sound sink is
    // replaced.
    static std::vector<std::string> log;
    return log;
}

class SoundRecorder final : public console::SoundSink {
  public:
    void tone(int frequency, int units) override {
        sound_log().push_back(std::to_string(frequency) + " " + std::to_string(units));
    }
};

class TestKeyQueue final : public console::KeySource {
  public:
    std::optional<std::string> next_key() override {
        // read_key answers nullopt by calling out_of_keys, which throws here.
        if (keys_.empty()) return std::nullopt;
        std::string key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }
    bool key_waiting() override { return !keys_.empty(); }
    void discard_pending() override { keys_.clear(); }
    [[noreturn]] void out_of_keys() override {
        throw KeysExhausted("read_key: the test key queue is empty");
    }
    void append(std::vector<std::string> keys) {
        for (auto& key : keys) keys_.push_back(std::move(key));
    }
    std::size_t size() const { return keys_.size(); }

  private:
    std::deque<std::string> keys_;
};

TestKeyQueue* installed_queue() {
    // Gives null when another kind of keyboard, or none, is installed; queue_test_keys then
    // installs a fresh queue.
    return dynamic_cast<TestKeyQueue*>(console::console().keys.get());
}

}  // namespace

std::unique_ptr<SoundSink> make_sound_recorder() {
    return std::make_unique<SoundRecorder>();
}

void queue_test_keys(std::vector<std::string> keys) {
    TestKeyQueue* queue = installed_queue();
    if (queue == nullptr) {
        auto fresh = std::make_unique<TestKeyQueue>();
        // Taken before the move: ownership passes to the console, but the object stays at the same
        // address.
        queue = fresh.get();
        console::console().keys = std::move(fresh);
        console::console().sounds = console::make_sound_recorder();
    }
    queue->append(std::move(keys));
}

std::size_t queued_test_keys() {
    const TestKeyQueue* queue = installed_queue();
    return queue == nullptr ? 0 : queue->size();
}

std::vector<std::string> take_sounds() {
    std::vector<std::string> taken;
    // The swap hands over the tones and leaves the log empty for the next call.
    taken.swap(sound_log());
    return taken;
}

}  // namespace qb::console

/*
 * Checks the in-memory keyboard and sound recorder through the same functions a program calls.
 * Keys and tones are held outside the tests, so each key test leaves the queue empty.
 */
#include "platform/console/key_queue.h"

#include <gtest/gtest.h>

#include "platform/console/keyboard.h"
#include "platform/console/speaker.h"
#include "platform/key_codes.h"

namespace qb::console {
namespace {

TEST(TestKeyQueue, KeysComeBackInOrderAndWaitingTracksTheQueue) {
    queue_test_keys({"a", platform::keys::f(10)});
    // A second call adds to the queue and does not replace it.
    queue_test_keys({std::string(1, platform::keys::kEnter)});
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), "a");
    // F1 to F10 have consecutive scan codes, so F10 is F1 + 9.
    EXPECT_EQ(read_key(), platform::keys::extended(platform::keys::kScanF1 + 9));
    EXPECT_EQ(queued_test_keys(), 1u);
    EXPECT_EQ(read_key(), "\r");
    EXPECT_FALSE(key_waiting());
    // An empty queue throws instead of blocking, so a test with too few keys cannot hang.
    EXPECT_THROW(read_key(), KeysExhausted);
}

TEST(TestKeyQueue, DiscardThrowsAwayTypeAhead) {
    queue_test_keys({"x", "y"});
    discard_pending_keys();
    EXPECT_FALSE(key_waiting());
    EXPECT_THROW(read_key(), KeysExhausted);
}

TEST(TestKeyQueue, TonesAreLoggedUntilTaken) {
    // Drops tones recorded earlier, which would otherwise appear in the comparison.
    take_sounds();
    tone(1000, 30);
    tone(100, 15);
    EXPECT_EQ(take_sounds(), (std::vector<std::string>{"1000 30", "100 15"}));
    EXPECT_TRUE(take_sounds().empty());
}

}  // namespace
}  // namespace qb::console

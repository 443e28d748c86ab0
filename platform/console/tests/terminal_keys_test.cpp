// The terminal's keyboard read through a pseudo-terminal: a key sequence whose bytes arrive in
// pieces is still one key, what was typed ahead of the key being read stays in the terminal for
// the next program, and a terminal that goes away ends the reading instead of spinning.
#include "platform/console/terminal_keys.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console/terminal_mode.h"
#include "platform/key_codes.h"

namespace qb::console {
namespace {

namespace keys = platform::keys;

// A long Esc delay: the pieces below never depend on how fast the test runs.
constexpr int kPatientDelayMs = 60000;

class TerminalKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int slave = -1;
        ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        termios mode{};
        ASSERT_EQ(::tcgetattr(slave, &mode), 0);
        ::cfmakeraw(&mode);
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &mode), 0);
        saved_in_ = ::dup(kTerminalIn);
        ASSERT_GE(::dup2(slave, kTerminalIn), 0);
        ::close(slave);
    }
    void TearDown() override {
        ::dup2(saved_in_, kTerminalIn);
        ::close(saved_in_);
        if (master_ >= 0) ::close(master_);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::tcdrain(master_);
    }
    // Waits until the terminal has bytes for the program to read.
    static void wait_for_input() {
        pollfd input{kTerminalIn, POLLIN, 0};
        ASSERT_EQ(::poll(&input, 1, 10000), 1);
    }

    TerminalKeys keyboard_{0x7F, kPatientDelayMs, [] {}};
    int master_ = -1;
    int saved_in_ = -1;
};

TEST_F(TerminalKeysTest, ASequenceArrivingInPiecesIsOneKey) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string key;
    } cases[] = {
        {"Esc, then the rest of Up", {"\x1b", "[A"}, keys::extended(keys::kScanUp)},
        {"CSI, then its final byte", {"\x1b[", "A"}, keys::extended(keys::kScanUp)},
        {"Alt-F10 in three pieces", {"\x1b[2", "1;", "3~"}, keys::extended(keys::kScanAltF10)},
        {"Esc as Alt prefix", {"\x1b\x1b", "[21~"}, keys::extended(keys::kScanAltF10)},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i) {
            type(c.pieces[i]);
            wait_for_input();
            // The program takes every byte that has come (one a read); the key is not complete.
            for (pollfd input{kTerminalIn, POLLIN, 0}; ::poll(&input, 1, 0) == 1;)
                keyboard_.key_waiting();
            EXPECT_TRUE(keyboard_.key_waiting()) << c.what;
        }
        type(c.pieces.back());
        EXPECT_EQ(keyboard_.next_key(), c.key) << c.what;
        pollfd input{kTerminalIn, POLLIN, 0};
        EXPECT_EQ(::poll(&input, 1, 0), 0) << c.what << ": a byte was left behind";
    }
}

TEST_F(TerminalKeysTest, WhatWasTypedAheadStaysInTheTerminal) {
    type("ab\x1b[A");
    EXPECT_EQ(keyboard_.next_key(), "a");
    char rest[16];
    const ssize_t got = ::read(kTerminalIn, rest, sizeof rest);
    EXPECT_EQ(std::string(rest, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "b\x1b[A");
}

// A long run asks between records whether a key is waiting; the terminal is asked only now and
// then, but a key typed during the run is still seen, and read whole.
TEST_F(TerminalKeysTest, AKeyTypedDuringALongRunIsSeen) {
    for (int record = 0; record < 1000; ++record) EXPECT_FALSE(keyboard_.key_waiting());
    type("\x1b[A");
    wait_for_input();
    bool seen = false;
    for (long asked = 0; !seen && asked < 100000000; ++asked) seen = keyboard_.key_waiting();
    EXPECT_TRUE(seen);
    EXPECT_EQ(keyboard_.next_key(), keys::extended(keys::kScanUp));
    EXPECT_FALSE(keyboard_.key_waiting());
}

TEST_F(TerminalKeysTest, AGoneTerminalEndsTheReadingEvenInsideASequence) {
    type("\x1b[");
    wait_for_input();
    EXPECT_TRUE(keyboard_.key_waiting());
    ::close(master_);
    master_ = -1;
    EXPECT_EQ(keyboard_.next_key(), std::nullopt);
}

}  // namespace
}  // namespace qb::console

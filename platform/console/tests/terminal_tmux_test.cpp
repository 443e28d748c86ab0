// The terminal backend in a real terminal: tmux runs the probe (launcher stand-in + program),
// sends keys by name and the probe logs the key strings it read.  Also checks that the tty mode
// and the normal screen come back after a normal end and after kill -9 of the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qb::testing::TmuxSession;

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class TmuxTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        std::string pattern = (fs::temp_directory_path() / "qb_probe_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        const std::string d = dir_.string();
        // The pane records the tty mode before and after the probe.
        terminal_.emplace("qbconsole");
        terminal_->start("stty -g > " + d + "/before; " QB_TERMINAL_PROBE " " + d +
                         "/log; echo $? > " + d + "/rc; stty -g > " + d + "/after");
        ASSERT_TRUE(wait_for([&] { return read_file(dir_ / "log").find("ready") == 0; }))
            << "the probe did not start";
    }
    void TearDown() override {
        terminal_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // One key by its tmux name, with time for the probe to take it before the next.
    void send(const std::string& key) {
        terminal_->send(key);
        std::this_thread::sleep_for(60ms);
    }
    void expect_restored() {
        ASSERT_TRUE(wait_for([&] { return fs::exists(dir_ / "after"); }));
        EXPECT_EQ(read_file(dir_ / "after"), read_file(dir_ / "before"));
        EXPECT_FALSE(terminal_->alternate_screen());
    }
    std::vector<std::string> logged_keys() {
        std::istringstream lines(read_file(dir_ / "log"));
        std::vector<std::string> keys;
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("ready", 0) != 0) keys.push_back(line);
        return keys;
    }

    fs::path dir_;
    std::optional<TmuxSession> terminal_;
};

TEST_F(TmuxTerminal, KeysArriveAsPcKeysAndTheTerminalIsRestored) {
    EXPECT_TRUE(terminal_->alternate_screen());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"F1", "003B"},      {"F2", "003C"},      {"F3", "003D"},     {"F4", "003E"},
        {"F5", "003F"},      {"F6", "0040"},      {"F7", "0041"},     {"F8", "0042"},
        {"F9", "0043"},      {"F10", "0044"},     {"Up", "0048"},     {"Down", "0050"},
        {"Left", "004B"},    {"Right", "004D"},   {"PPage", "0049"},  {"NPage", "0051"},
        {"Home", "0047"},    {"End", "004F"},     {"IC", "0052"},     {"DC", "0053"},
        {"C-Left", "0073"},  {"C-Right", "0074"}, {"C-Home", "0077"}, {"C-End", "0075"},
        {"C-PPage", "0084"}, {"C-NPage", "0076"}, {"BTab", "000F"},   {"M-F10", "0071"},
        {"M-e", "0012"},     {"Enter", "0D"},     {"BSpace", "08"},   {"-l 'é═'", "82"},
        {"Escape", "1B"},    {"q", "71"},
    };
    std::vector<std::string> expected;
    for (const auto& [name, hex] : cases) {
        send(name);
        expected.push_back(hex);
        if (name.starts_with("-l")) expected.push_back("CD");  // the second character
        if (name == "Escape") std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir_ / "rc"); }));
    EXPECT_EQ(logged_keys(), expected);
    EXPECT_EQ(read_file(dir_ / "rc"), "0\n");
    expect_restored();
}

TEST_F(TmuxTerminal, ScreenShowsGlyphsColoursAndTheLastKey) {
    send("F10");
    ASSERT_TRUE(wait_for([&] { return logged_keys().size() == 1; }));
    std::this_thread::sleep_for(100ms);
    const std::string text = terminal_->pane();
    EXPECT_EQ(text.substr(0, 12), "PROBE \xe2\x95\x90\xe2\x95\x90");
    EXPECT_NE(text.find("KEY 0044"), std::string::npos);
    EXPECT_NE(terminal_->pane_with_colours().find("\x1b[93m\x1b[44m"), std::string::npos);
    send("q");
    expect_restored();
}

TEST_F(TmuxTerminal, APauseThatOnlyPollsForKeysShowsWhatWasWritten) {
    send("w");
    EXPECT_TRUE(
        wait_for([&] { return terminal_->pane().find("WAITING FOR A KEY") != std::string::npos; }));
    send("q");
    expect_restored();
}

// The normal screen keeps the last screen after the session, from its top row, and the shell
// goes on below it.
TEST_F(TmuxTerminal, TheLastScreenStaysAfterTheEnd) {
    send("F10");
    send("q");
    expect_restored();
    const std::string text = terminal_->pane();
    EXPECT_EQ(text.substr(0, 13), "PROBE \xe2\x95\x90\xe2\x95\x90\n");
    EXPECT_NE(text.find("KEY 0044\nKEY 71\n"), std::string::npos) << text;
}

TEST_F(TmuxTerminal, KillingTheProgramStillRestoresTheTerminal) {
    const std::string ready = read_file(dir_ / "log");
    const pid_t program = std::stoi(ready.substr(6));
    ASSERT_EQ(kill(program, SIGKILL), 0);
    expect_restored();
    EXPECT_EQ(read_file(dir_ / "rc"), "137\n");
}

}  // namespace

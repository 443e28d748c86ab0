// One walk through QXMAIN in a real terminal: tmux runs the launcher in an 80 x 25 pane, keys go
// in by name, and the pane's text is read back after each step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "main/screens/tests/database_files.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

class QxmainTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        root_ = fs::temp_directory_path() / ("qxmain_tmux_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        socket_ = "qxmain" + std::to_string(getpid());
    }
    void TearDown() override {
        if (socket_.empty()) return;
        tmux("kill-server");
        fs::remove_all(root_);
    }
    std::string tmux(const std::string& args) {
        return shell("tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
    }
    std::string command() const {
        return std::string(QB_LAUNCHER_PATH) + " --data " + (root_ / "data").string() + " --home " +
               (root_ / "home").string() + " --program-dir " + QB_PROGRAMS_PATH +
               " --bell off; echo quillbase-ended-$?; sleep 30";
    }
    void start() { tmux("new-session -d -x 80 -y 25 -s s '" + command() + "'"); }
    // QUILLBASE in a pane of 80 x `rows`: the window's only pane, or the lower of two in a
    // window of 40 rows.
    void start_in_pane(int rows, bool split) {
        if (!split) {
            tmux("new-session -d -x 80 -y " + std::to_string(rows) + " -s s '" + command() + "'");
            return;
        }
        tmux("new-session -d -x 80 -y 40 -s s 'sleep 60'");
        tmux("split-window -v -l " + std::to_string(rows) + " -t s '" + command() + "'");
        pane_ = "s.1";
    }
    int pane_rows() {
        return std::atoi(tmux("display-message -p -t " + pane_ + " '#{pane_height}'").c_str());
    }
    std::string pane() { return tmux("capture-pane -p -t " + pane_); }
    // Waits until the pane shows `text`; false after about five seconds.
    bool shows(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void send(const std::string& keys) { tmux("send-keys -t " + pane_ + " " + keys); }

    fs::path root_;
    std::string socket_;
    std::string pane_ = "s";
};

TEST_F(QxmainTmux, DirectoryMainMenuStatusAndQuit) {
    write_data_file(root_ / "data", {.name = "ALPHA", .records = 12});
    start();
    ASSERT_TRUE(shows("D a t a b a s e     D i r e c t o r y")) << pane();
    EXPECT_TRUE(shows("ALPHA"));
    send("Enter");
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    EXPECT_TRUE(shows("Records On File   : 12")) << pane();
    send("F2");
    ASSERT_TRUE(shows("S t a t u s")) << pane();
    EXPECT_TRUE(shows("System Time       : "));
    send("F10");
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    send("q");
    // The banner is the last screen of the session; the launcher then gives the terminal back.
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
}

// A pane of 24 rows next to another pane is asked for its 25th row and gets it.
TEST_F(QxmainTmux, APaneOneRowShortIsAskedForTheRow) {
    write_data_file(root_ / "data", {.name = "ALPHA", .records = 1});
    start_in_pane(24, true);
    ASSERT_TRUE(shows("D a t a b a s e     D i r e c t o r y")) << pane();
    EXPECT_EQ(pane_rows(), 25);
    send("F9");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
}

// A window of 80 x 24 (tmux's own default) cannot give a pane more: the screen says how to get
// the room, and once it is there QUILLBASE shows itself and leaves as usual.
TEST_F(QxmainTmux, AWindowOneRowShortIsToldHowToGetTheRow) {
    write_data_file(root_ / "data", {.name = "ALPHA", .records = 1});
    start_in_pane(24, false);
    ASSERT_TRUE(shows("QUILLBASE needs at least 80 x 25.")) << pane();
    EXPECT_TRUE(shows("tmux resize-pane -y 25")) << pane();
    tmux("resize-window -t s -y 25");
    ASSERT_TRUE(shows("D a t a b a s e     D i r e c t o r y")) << pane();
    send("F9");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
}

}  // namespace
}  // namespace qb::qxmain::testing

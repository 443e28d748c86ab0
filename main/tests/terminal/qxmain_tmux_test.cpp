// One walk through QXMAIN in a real terminal: tmux runs the launcher in an 80 x 25 pane, keys go
// in by name, and the pane's text is read back after each step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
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
    void start() {
        std::string command = std::string(QB_LAUNCHER_PATH) + " --data " +
                              (root_ / "data").string() + " --home " + (root_ / "home").string() +
                              " --program-dir " + QB_PROGRAMS_PATH +
                              " --bell off; echo quillbase-ended-$?; sleep 30";
        tmux("new-session -d -x 80 -y 25 -s s '" + command + "'");
    }
    std::string pane() { return tmux("capture-pane -p -t s"); }
    // Waits until the pane shows `text`; false after about five seconds.
    bool shows(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void send(const std::string& keys) { tmux("send-keys -t s " + keys); }

    fs::path root_;
    std::string socket_;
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

}  // namespace
}  // namespace qb::qxmain::testing

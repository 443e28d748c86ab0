// One table-mode search in a real terminal: tmux runs the launcher in an 80 x 25 pane over the
// demo database, keys go in as a terminal sends them, and the pane is read back after each step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "demo/demo_database.h"

namespace qb::search {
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

class SearchTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        root_ = fs::temp_directory_path() / ("qxsearch_tmux_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        socket_ = "qxsearch" + std::to_string(getpid());
        std::ifstream in(QB_DEMO_CSV_PATH, std::ios::binary);
        std::stringstream csv;
        csv << in.rdbuf();
        ASSERT_EQ(demo::write_demo_database(csv.str(), (root_ / "data").string()), "");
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
        const std::string command =
            std::string(QB_LAUNCHER_PATH) + " --data " + (root_ / "data").string() + " --home " +
            (root_ / "home").string() + " --program-dir " + QB_PROGRAMS_PATH +
            " --bell off; echo quillbase-ended-$?; sleep 30";
        tmux("new-session -d -x 80 -y 25 -s s '" + command + "'");
    }
    std::string pane() { return tmux("capture-pane -p -t s"); }
    bool shows(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void send(const std::string& keys) { tmux("send-keys -t s " + keys); }
    void type(const std::string& text) { tmux("send-keys -t s -l '" + text + "'"); }

    fs::path root_;
    std::string socket_;
};

TEST_F(SearchTmux, TableSearchFromTheMainMenuAndBack) {
    start();
    ASSERT_TRUE(shows("D a t a b a s e     D i r e c t o r y")) << pane();
    send("Enter");
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    send("s");
    ASSERT_TRUE(shows("S e a r c h   O p t i o n s")) << pane();
    send("o");
    ASSERT_TRUE(shows("S e a r c h   T y p e")) << pane();
    send("t");
    ASSERT_TRUE(shows("S e a r c h   C r e a t i o n")) << pane();
    EXPECT_TRUE(shows("Enter fieldname to be searched")) << pane();
    type("state");
    send("Enter");
    ASSERT_TRUE(shows("Enter relational operator")) << pane();
    send("Enter");
    ASSERT_TRUE(shows("Enter text or value to search for")) << pane();
    type("tx");
    send("F10");
    ASSERT_TRUE(shows("R a n g e")) << pane();
    EXPECT_TRUE(shows("Primary Index : LASTNAME+FIRSTNAME")) << pane();
    send("F10");
    ASSERT_TRUE(shows("Records found    :  19")) << pane();
    EXPECT_TRUE(shows("Records searched :  300")) << pane();
    send("Enter");
    ASSERT_TRUE(shows("Primary Index : Search List")) << pane();
    EXPECT_TRUE(shows("Records in List   : 19")) << pane();
    send("q");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
}

}  // namespace
}  // namespace qb::search

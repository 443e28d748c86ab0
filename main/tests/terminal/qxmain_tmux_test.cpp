// One walk through QXMAIN in a real terminal: tmux runs the launcher in an 80 x 25 pane, keys go
// in by name, and the pane's text is read back after each step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "main/screens/tests/database_files.h"
#include "tests/tmux_session.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::TmuxSession;

class QxmainTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        root_ = fs::temp_directory_path() / ("qxmain_tmux_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        tmux_.emplace("qxmain");
    }
    void TearDown() override {
        if (!tmux_) return;
        tmux_.reset();
        fs::remove_all(root_);
    }
    std::string command() const {
        return std::string(QB_LAUNCHER_PATH) + " --data " + (root_ / "data").string() + " --home " +
               (root_ / "home").string() + " --program-dir " + QB_PROGRAMS_PATH + " --bell off";
    }
    void start() { tmux_->start(command()); }
    // QUILLBASE in a pane of 80 x `rows`: the window's only pane, or the lower of two in a
    // window of 40 rows.
    void start_in_pane(int rows, bool split) {
        if (split) {
            tmux_->start_in_lower_pane(command(), rows);
        } else {
            tmux_->start(command(), rows);
        }
    }
    int pane_rows() { return tmux_->pane_rows(); }
    std::string pane() { return tmux_->pane(); }
    // Waits until the pane shows `text`; false after about five seconds.
    bool shows(const std::string& text) { return tmux_->shows(text); }
    void send(const std::string& keys) { tmux_->send(keys); }

    fs::path root_;
    std::optional<TmuxSession> tmux_;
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
    tmux_->resize_window(25);
    ASSERT_TRUE(shows("D a t a b a s e     D i r e c t o r y")) << pane();
    send("F9");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
}

// Keys typed ahead while the main menu hands over to a program are that program's: S starts
// the search program and the O typed with it chooses its one-time search.
TEST_F(QxmainTmux, KeysTypedAheadReachTheProgramTheMainMenuStarts) {
    write_data_file(root_ / "data", {.name = "ALPHA", .records = 12});
    start();
    ASSERT_TRUE(shows("D a t a b a s e     D i r e c t o r y")) << pane();
    send("Enter");
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    tmux_->type("SO");
    EXPECT_TRUE(shows("S e a r c h   T y p e")) << pane();
    send("Escape");
    ASSERT_TRUE(shows("S e a r c h   O p t i o n s")) << pane();
    send("Escape");
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    send("q");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
}

}  // namespace
}  // namespace qb::qxmain::testing

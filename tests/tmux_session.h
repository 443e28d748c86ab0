// Terminal tests: a tmux server of the test's own runs a command in an 80 x 25 pane; keys go in as
// a terminal sends them and the pane's text is read back.
//
//   if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
//   TmuxSession t("qxmain");
//   t.start(Session::launcher_path() + " --data " + data + " --bell off");
//   ASSERT_TRUE(t.shows("M A I N   M E N U")) << t.pane();
//   t.send("F2");          // tmux key names
//   t.type("smith");       // literal text
//   EXPECT_TRUE(t.shows("quillbase-ended-0"));   // the command's exit status, once it ended
//
// start_in_lower_pane runs the command in the lower of two panes instead; pane_rows and
// resize_window let a test look at and change the room the command has.
#pragma once

#include <filesystem>
#include <string>

namespace qb::testing {

class TmuxSession {
  public:
    static bool available();

    explicit TmuxSession(const std::string& name);
    ~TmuxSession();  // kills the server
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Runs a shell command line in the pane; when it ends the pane shows "quillbase-ended-" and its
    // exit status.
    void start(const std::string& command, int rows = 25);
    // The same in a pane of 80 x `rows` below another pane, in a window of 40 rows.
    void start_in_lower_pane(const std::string& command, int rows);
    int pane_rows();
    void resize_window(int rows);
    std::string pane();
    // The pane's text with its colours as escape sequences.
    std::string pane_with_colours();
    // Whether the pane shows the terminal's alternate screen.
    bool alternate_screen();
    // Waits until the pane shows `text`; false after about five seconds.
    bool shows(const std::string& text);
    void send(const std::string& keys);
    void type(const std::string& text);

  private:
    std::string tmux(const std::string& args);
    std::string script(const std::string& command);

    std::string socket_;
    std::string target_ = "s";
    std::filesystem::path folder_;
};

}  // namespace qb::testing

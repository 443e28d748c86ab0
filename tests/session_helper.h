// Session tests: a whole QUILLBASE session run through the `quillbase` launcher, headless, with a
// key script, in a fresh temporary folder; the test then reads the last screen, the sounds and
// what went to stderr.
//
//   qb::testing::Session s;                         // data/ and home/ in a new temp folder
//   s.write_file("CUST.DBF", bytes);                // into the data folder (drive C:)
//   s.type("M<Enter>");                             // key script syntax (platform/console)
//   qb::testing::SessionResult r = s.run();
//   EXPECT_EQ(r.exit_code, 3);                      // 3: the keys ran out
//   EXPECT_TRUE(r.row(1).find("M A I N") != std::string::npos);
//
// run() may be called again: the folders (and QX.CFG in home/) stay, the typed keys start afresh.
// The folder is removed when the Session ends, unless the environment sets QB_KEEP_SESSIONS.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qb::testing {

struct SessionResult {
    int exit_code = -1;               // the launcher's exit code; -1 when it had to be killed
    std::vector<std::string> screen;  // the last screen: 25 rows of 80 characters, UTF-8
    std::vector<std::string> sounds;  // one "frequency units" line per tone
    std::string error_text;           // everything the session wrote to stderr
    std::string output_text;          // and to stdout (--help, --version)
    bool timed_out = false;           // killed by the helper's hang guard

    // Row n (1-based) of the last screen; "" when there is no such row (no screen written).
    const std::string& row(int n) const;
    // The whole screen as one text, rows joined by '\n'.
    std::string screen_text() const;
    // True when `text` appears anywhere on the screen.
    bool shows(std::string_view text) const;
};

class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Appends keys to the script of the next run.
    Session& type(std::string_view keys);
    // A further launcher option (e.g. "--mono", "--db", "CUST"); kept for every later run.
    Session& option(std::string_view word);
    // The fixed clock of the session; "2026-01-15 10:30:00" unless changed.
    Session& time(std::string_view when);
    // Where the launcher takes the program executables from (default: the build's programs/).
    Session& program_dir(const std::filesystem::path& folder);
    // Leaves out --data (the launcher then maps C: itself) and starts the launcher in `folder`.
    Session& start_in(const std::filesystem::path& folder);
    // Words put before the launcher's own (e.g. a program that prepares the run and then execs
    // the rest of its arguments).
    Session& wrap(std::vector<std::string> words);
    // How long a run may take before the helper kills it (default 60 s): a hang guard only.
    Session& time_limit(std::chrono::seconds limit);

    // Writes a file into the data folder (drive C:).
    void write_file(const std::string& name, std::string_view bytes) const;
    std::string read_file(const std::string& name) const;
    // The key-script step that writes the screen into `name` in the session's folder.
    std::string snap(const std::string& name) const;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data_dir() const { return root_ / "data"; }
    std::filesystem::path home_dir() const { return root_ / "home"; }

    // Runs the launcher and waits for it.
    SessionResult run();
    // The same in two halves, for a test that acts while the session runs: start() launches it
    // in the background (its process id is pid()), wait() waits for it and collects the result.
    void start();
    int pid() const { return pid_; }
    SessionResult wait();
    // Ends a started run at once: SIGKILL to the launcher and the program it runs (one process
    // group), then waits until both have ended (the program's file locks go with it).
    SessionResult kill();

    // The launcher's path in this build.
    static std::string launcher_path();

  private:
    std::filesystem::path root_;
    std::string keys_;
    std::vector<std::string> options_;
    std::string time_ = "2026-01-15 10:30:00";
    std::string program_dir_;
    std::filesystem::path start_folder_;  // empty: --data data/
    std::vector<std::string> wrapper_;
    std::chrono::seconds limit_{60};
    int runs_ = 0;
    int pid_ = -1;
    std::filesystem::path run_folder_;
};

// A whole file's bytes; "" when it cannot be read.
std::string read_text(const std::filesystem::path& file);

// Runs a shell command (a test's oracle: python3, perl, the command-line tool); what it wrote to
// stdout and stderr is appended to *output.  Its status as pclose gives it (0: exit 0).
int run_shell(const std::string& command, std::string* output);

}  // namespace qb::testing

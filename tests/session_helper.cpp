/*
 * Runs the launcher as a child process inside a temporary folder and collects what it leaves
 * behind. The setters store keys, options and folders; start() writes the key script into a new
 * run folder and forks, and wait() reaps the child and reads that folder's files into a
 * SessionResult. A positive pid_ marks a launcher not yet waited for, and wait() and the
 * destructor both depend on it. Typed keys are used up by one start, while the options, wrapper,
 * time and folders stay for the next. The launcher leads its own process group, so the launcher
 * and its program can be killed together.
 */
#include "tests/session_helper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef QB_LAUNCHER_PATH
#error "QB_LAUNCHER_PATH must name the quillbase executable"
#endif

namespace qb::testing {
namespace {

namespace fs = std::filesystem;

// A file that does not exist gives an empty list, which is how a session that never wrote a screen
// shows up in the result.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// mkdtemp creates the folder and writes its unique name over the X's in `pattern`, so the returned
// string is the real path.
fs::path fresh_root() {
    std::string pattern = (fs::temp_directory_path() / "qb_session_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp folder");
    return pattern;
}

// The child: its own process group (so the hang guard can end the launcher and its program
// together), no terminal input, stdout and stderr to files.
[[noreturn]] void start_launcher(const std::vector<std::string>& words, const fs::path& folder,
                                 const fs::path& out, const fs::path& err) {
    // The new group's id equals the child's process id, which is why kill(-child) elsewhere
    // reaches the launcher and its programs.
    setpgid(0, 0);
    // Codes 122, 120 and 121 mark a child that failed before the launcher ran: no start folder, no
    // standard files, no exec. _exit keeps the child from flushing output buffers copied from the
    // parent.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(122);
    int in = open("/dev/null", O_RDONLY);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out_fd < 0 || err_fd < 0) _exit(120);
    dup2(in, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so the first word, the launcher or a wrapper's command, must be
    // a path.
    execv(argv[0], argv.data());
    _exit(121);
}

// Waits for the launcher; after `limit` ends its whole process group.
int wait_with_limit(pid_t child, std::chrono::seconds limit, bool* timed_out) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // Polling without blocking lets one loop watch both the child and the deadline.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            *timed_out = true;
            kill(-child, SIGKILL);
            // Reaps the killed launcher so that no zombie stays; its status is dropped, as a
            // timeout is reported as -1 with *timed_out set.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The shell's convention for a child ended by a signal: SIGKILL (9) gives 137.
    return 128 + WTERMSIG(status);
}

}  // namespace

// Rows count from 1, as on the screen. Outside the dump the result is a static empty string, so
// the returned reference stays valid.
const std::string& SessionResult::row(int n) const {
    static const std::string kNone;
    if (n < 1 || n > static_cast<int>(screen.size())) return kNone;
    return screen[static_cast<std::size_t>(n - 1)];
}

std::string SessionResult::screen_text() const {
    std::string text;
    for (const std::string& line : screen) text += line + "\n";
    return text;
}

bool SessionResult::shows(std::string_view text) const {
    return screen_text().find(text) != std::string::npos;
}

Session::Session() : root_(fresh_root()) {
    fs::create_directories(data_dir());
    fs::create_directories(home_dir());
}

// Ends a launcher still running before its folder is removed. Setting QB_KEEP_SESSIONS, even to an
// empty value, keeps the folder for inspection. The error_code form of remove_all reports a failed
// removal without throwing from the destructor.
Session::~Session() {
    if (pid_ > 0) {  // started and never waited for
        ::kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (std::getenv("QB_KEEP_SESSIONS") != nullptr) return;
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Adds to the script of the next start: type("a") and then type("b") give "ab".
Session& Session::type(std::string_view keys) {
    keys_ += keys;
    return *this;
}
// With a start folder set, start() leaves out --data, so the launcher has to work out the data
// folder without it.
Session& Session::start_in(const fs::path& folder) {
    start_folder_ = folder;
    return *this;
}

// These words go before the launcher's path, so the wrapper is what gets executed and the launcher
// becomes its argument.
Session& Session::wrap(std::vector<std::string> words) {
    wrapper_ = std::move(words);
    return *this;
}

Session& Session::option(std::string_view word) {
    options_.emplace_back(word);
    return *this;
}
Session& Session::time(std::string_view when) {
    time_ = when;
    return *this;
}
Session& Session::program_dir(const fs::path& folder) {
    program_dir_ = folder.string();
    return *this;
}
Session& Session::time_limit(std::chrono::seconds limit) {
    limit_ = limit;
    return *this;
}

void Session::write_file(const std::string& name, std::string_view bytes) const {
    std::ofstream out(data_dir() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Appends to *output without clearing it. The result is the wait status from pclose, not the bare
// exit code: a command that exits with 1 gives 256 on Linux. It is -1 when the pipe could not be
// opened.
int run_shell(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    return ::pclose(pipe);
}

std::string Session::snap(const std::string& name) const {
    return "<snap " + (root_ / name).string() + ">";
}

std::string Session::read_file(const std::string& name) const {
    return read_text(data_dir() / name);
}

std::string Session::launcher_path() {
    return QB_LAUNCHER_PATH;
}

void Session::start() {
    run_folder_ = root_ / ("run" + std::to_string(++runs_));
    const fs::path& run = run_folder_;
    fs::create_directories(run);
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the launcher can read it.
    std::ofstream(run / "keys.txt", std::ios::binary) << keys_;
    keys_.clear();
    std::vector<std::string> words = wrapper_;
    words.insert(words.end(), {launcher_path(), "--headless"});
    if (start_folder_.empty()) words.insert(words.end(), {"--data", data_dir().string()});
    words.insert(words.end(), {"--home", home_dir().string(), "--keys", (run / "keys.txt").string(),
                               "--screen", (run / "screen.txt").string(), "--sounds",
                               (run / "sounds.txt").string(), "--time", time_});
    if (!program_dir_.empty()) words.insert(words.end(), {"--program-dir", program_dir_});
    words.insert(words.end(), options_.begin(), options_.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork the launcher");
    if (pid_ == 0) start_launcher(words, start_folder_, run / "stdout.txt", run / "stderr.txt");
}

SessionResult Session::wait() {
    SessionResult result;
    // Without a started launcher the result keeps its default values.
    if (pid_ <= 0) return result;
    result.exit_code = wait_with_limit(pid_, limit_, &result.timed_out);
    // Cleared as soon as the child is reaped: the system may reuse the number, and the destructor
    // must not kill a stranger's group.
    pid_ = -1;
    result.screen = lines_of(run_folder_ / "screen.txt");
    result.sounds = lines_of(run_folder_ / "sounds.txt");
    result.error_text = read_text(run_folder_ / "stderr.txt");
    result.output_text = read_text(run_folder_ / "stdout.txt");
    return result;
}

SessionResult Session::kill() {
    // Kept apart because wait() resets pid_, and the group is still needed afterwards.
    const pid_t group = pid_;
    if (group <= 0) return wait();
    // The program the launcher runs outlives it for a moment; made a child of this process, it
    // can be waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::kill(-group, SIGKILL);
    SessionResult result = wait();
    // Reaps the group's remaining processes until waitpid finds no more children in it, so no
    // program of the session is still running on return.
    while (waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
    }
    return result;
}

SessionResult Session::run() {
    start();
    return wait();
}

}  // namespace qb::testing

/*
 * Runs a command inside tmux for a test, starting the tmux client through popen for each step and
 * taking what it prints as the answer. A start call writes the command to a script in the temp
 * folder and creates the session. Reading the pane and sending keys go to target_, so they need a
 * start call first.
 */
#include "tests/tmux_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace qb::testing {
namespace {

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

}  // namespace

bool TmuxSession::available() {
    return !shell("command -v tmux").empty();
}

TmuxSession::TmuxSession(const std::string& name) : socket_(name + std::to_string(getpid())) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qb_tmux_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp folder");
    folder_ = pattern;
}

TmuxSession::~TmuxSession() {
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxSession::tmux(const std::string& args) {
    // -f /dev/null keeps the user's own tmux settings out, and 2>&1 makes error messages part of
    // the answer.
    return shell("tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
}

// The command goes through a script, so that it needs no quoting for tmux.
std::string TmuxSession::script(const std::string& command) {
    const std::filesystem::path path = folder_ / "run.sh";
    // The sleep holds the pane open for 30 seconds after the command ends, so that its last output
    // and status can still be read.
    std::ofstream(path) << command << "\necho quillbase-ended-$?\nsleep 30\n";
    return "'sh " + path.string() + "'";
}

void TmuxSession::start(const std::string& command, int rows) {
    tmux("new-session -d -x 80 -y " + std::to_string(rows) + " -s s " + script(command));
}

void TmuxSession::start_in_lower_pane(const std::string& command, int rows) {
    tmux("new-session -d -x 80 -y 40 -s s 'sleep 60'");
    tmux("split-window -v -l " + std::to_string(rows) + " -t s " + script(command));
    // Without a settings file tmux counts panes from 0, so the new lower pane is 1.
    target_ = "s.1";
}

int TmuxSession::pane_rows() {
    return std::atoi(tmux("display-message -p -t " + target_ + " '#{pane_height}'").c_str());
}

void TmuxSession::resize_window(int rows) {
    tmux("resize-window -t s -y " + std::to_string(rows));
}

std::string TmuxSession::pane() {
    return tmux("capture-pane -p -t " + target_);
}

std::string TmuxSession::pane_with_colours() {
    return tmux("capture-pane -p -e -t " + target_);
}

bool TmuxSession::alternate_screen() {
    return tmux("display-message -p -t " + target_ + " '#{alternate_on}'") == "1\n";
}

bool TmuxSession::shows(const std::string& text) {
    // 100 looks with 50 ms after each make the five seconds, plus the time the tmux calls take.
    for (int i = 0; i < 100; ++i) {
        if (pane().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

void TmuxSession::send(const std::string& keys) {
    tmux("send-keys -t " + target_ + " " + keys);
}

void TmuxSession::type(const std::string& text) {
    // -l sends the text letter by letter: "Enter" is typed as five letters here, while send()
    // presses the key.
    tmux("send-keys -t " + target_ + " -l '" + text + "'");
}

}  // namespace qb::testing

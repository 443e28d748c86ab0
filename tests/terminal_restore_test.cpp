// A session on a real terminal (a pseudo-terminal here) whose last program is killed outright: the
// launcher puts the terminal back as it found it (line mode, echo, the normal screen) before it
// names the program that failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/chain_programs.h"
#include "tests/session_helper.h"

namespace qb::testing {
namespace {

namespace fs = std::filesystem;

struct Terminal {
    int master = -1;
    int slave = -1;
    ~Terminal() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

// Reads what the session sends to the terminal until the launcher has ended.
std::string drain_until_exit(int master, pid_t child, int* status) {
    std::string output;
    for (int round = 0; round < 30000; ++round) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 1) > 0 && (ready.revents & POLLIN)) {
            char buffer[4096];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
        }
        if (waitpid(child, status, WNOHANG) == child) {
            char buffer[4096];
            for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
                output.append(buffer, static_cast<std::size_t>(got));
            }
            return output;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, status, 0);
    return output + "<timed out>";
}

TEST(TerminalSession, ACrashLeavesTheTerminalAsItWas) {
    fs::path root = fs::temp_directory_path() / ("qb_terminal_" + std::to_string(getpid()));
    link_chain_programs(root / "chain");
    fs::create_directories(root / "home");
    std::ofstream(root / "keys.txt") << "abck";

    Terminal terminal;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&terminal.master, &terminal.slave, nullptr, nullptr, &size), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) | O_NONBLOCK);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();
        ioctl(terminal.slave, TIOCSCTTY, 0);
        dup2(terminal.slave, 0);
        dup2(terminal.slave, 1);
        dup2(terminal.slave, 2);
        setenv("TERM", "xterm-256color", 1);
        std::string launcher = Session::launcher_path();
        execl(launcher.c_str(), launcher.c_str(), "--data", root.c_str(), "--home",
              (root / "home").c_str(), "--program-dir", (root / "chain").c_str(), "--keys",
              (root / "keys.txt").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    std::string output = drain_until_exit(terminal.master, child, &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGKILL);

    termios after{};
    ASSERT_EQ(tcgetattr(terminal.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    // The session used the alternate screen and left it again at the very end.
    std::size_t entered = output.find("\x1b[?1049h");
    std::size_t left = output.rfind("\x1b[?1049l");
    EXPECT_NE(entered, std::string::npos);
    ASSERT_NE(left, std::string::npos) << output.size();
    EXPECT_GT(left, entered);
    EXPECT_NE(output.find("step 3 key c"), std::string::npos);

    // The one line about the crash comes after the terminal is back on its normal screen.
    std::size_t crash = output.find(
        "quillbase: QXTEST3 was killed by signal 9 (Killed); data written before the last "
        "commit is on disk.");
    ASSERT_NE(crash, std::string::npos) << output.substr(left);
    EXPECT_GT(crash, left);
    fs::remove_all(root);
}

}  // namespace
}  // namespace qb::testing

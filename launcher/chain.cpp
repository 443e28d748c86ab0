#include "launcher/chain.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace qb::launcher {
namespace {

volatile sig_atomic_t g_child = 0;

// A request to end the session (kill, a closed terminal) goes to the running program, which
// puts the terminal right and ends; the launcher then reports it like any other end.
void pass_on(int signal_number) {
    if (g_child > 0) kill(static_cast<pid_t>(g_child), signal_number);
}

void pass_on_ending_signals() {
    struct sigaction action {};
    action.sa_handler = pass_on;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// The first program, with default handling of the signals the launcher ignores or passes on
// and the signal mask `mask`.  posix_spawn starts it without copying the launcher's memory (the
// child shares it until the exec), and tells an exec that failed as its result.
int start_program(const std::string& path, const sigset_t& mask, pid_t* child) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string name = std::filesystem::path(path).filename().string();
    char* arguments[] = {name.data(), nullptr};
    const int failure = posix_spawn(child, path.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    return failure;
}

// Each exec renames the process after the program file it runs, and an ended process keeps that
// name until it is reaped: so the name tells which program of the chain ran last.
std::string process_name(pid_t child) {
    std::ifstream in("/proc/" + std::to_string(child) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Waits until the child has ended but leaves it unreaped, so its name can still be read.
bool wait_for_end(pid_t child, siginfo_t* info) {
    for (;;) {
        *info = siginfo_t{};
        if (waitid(P_PID, static_cast<id_t>(child), info, WEXITED | WNOWAIT) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void describe(const siginfo_t& info, ChainEnd* end) {
    if (info.si_code == CLD_EXITED) {
        end->exit_code = info.si_status;
        end->crashed = info.si_status != 0 && info.si_status != 3;
        end->how = "ended with exit code " + std::to_string(info.si_status);
        return;
    }
    end->exit_code = 128 + info.si_status;
    end->crashed = true;
    end->how = "was killed by signal " + std::to_string(info.si_status) + " (" +
               strsignal(info.si_status) + ")";
}

}  // namespace

bool run_chain(const std::string& first_program, ChainEnd* end, std::string* error) {
    // Keys go to the program; a Ctrl-C or Ctrl-\ from a cooked terminal ends the program, not
    // the launcher, which must still restore the terminal.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    std::fflush(nullptr);
    // An end request from the start on waits until the program is known and then goes to it:
    // the launcher may run again only after the program has got far (posix_spawn holds it until
    // the exec), and a request meanwhile must not end the launcher and leave the program running.
    sigset_t ending, previous;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    pass_on_ending_signals();
    pid_t child = 0;
    const int failure = start_program(first_program, previous, &child);
    if (failure == 0) g_child = child;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (failure != 0) {
        // Told as a start that ended at once with 127, the way a shell tells it.
        std::fprintf(stderr, "quillbase: cannot start %s: %s\n", first_program.c_str(),
                     std::strerror(failure));
        siginfo_t info{};
        info.si_code = CLD_EXITED;
        info.si_status = 127;
        describe(info, end);
        end->program = process_name(getpid());
        return true;
    }
    siginfo_t info{};
    if (!wait_for_end(child, &info)) {
        *error = std::string("lost the program process: ") + std::strerror(errno);
        return false;
    }
    describe(info, end);
    // Only a crash report names the program; a normal end spares the look into /proc.
    if (end->crashed) {
        end->program = process_name(child);
        if (end->program.empty()) end->program = std::filesystem::path(first_program).filename();
    }
    reap(child);
    return true;
}

std::string crash_line(const ChainEnd& end) {
    return "quillbase: " + end.program + " " + end.how +
           "; data written before the last commit is on disk.";
}

}  // namespace qb::launcher

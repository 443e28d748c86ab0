/*
 * Turns the configured printer target, a host file or a command, into one descriptor that takes
 * the printed bytes. open_printer picks the case by the target's first character and fills the
 * channel, write_printer sends bytes through it, and close_printer ends it. A file leaves the
 * channel's command at -1, so writing works alike for both and closing waits just for a command.
 * Results are DOS error codes.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices.h"
#include "platform/dos_errors.h"
#include "platform/dos_names.h"
#include "platform/platform_config.h"

namespace qb::platform {
namespace {

// Splits at spaces alone: a run of spaces gives no empty word, and quotes have no special meaning.
// "lp  -s" gives "lp" and "-s".
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

int start_print_command(std::string_view command_line, PrinterChannel* channel) {
    std::vector<std::string> words = words_of(command_line);
    if (words.empty()) return kDosDeviceFault;
    // These pointers lead into the strings in words, so words must stay unchanged until the exec.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return kDosDeviceFault;
    pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return kDosDeviceFault;
    }
    if (child == 0) {
        // The copy made by dup2 has no close-on-exec flag, so standard input survives the exec
        // while the pipe's own ends do not.
        dup2(pipe_ends[0], STDIN_FILENO);
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        // The print command gets its input and nothing else: not the machine block, not the
        // open data files.
        close_range(3, ~0U, 0);
        execvp(argv[0], argv.data());
        // A command that cannot be run shows up as exit status 127, which close_printer reports as
        // a device fault. _exit skips the exit handlers and buffered output inherited from the
        // parent.
        _exit(127);
    }
    // Were the parent to keep the read end, a write after the command has died would not fail,
    // since the pipe would still have a reader.
    close(pipe_ends[0]);
    // Our end never blocks: a command that stops reading is noticed by write_printer's timeout.
    fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK);
    channel->fd = pipe_ends[1];
    channel->command = child;
    // A print command that ends early must give an error, not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    return kDosOk;
}

}  // namespace

// The screen needs its colon, a printer may have one: "LPT1" and "LPT1:" are both the printer,
// "SCRN" alone is no device.
DeviceKind device_named(std::string_view dos_name) {
    std::string name = dos_upper(dos_name);
    if (name == "SCRN:") return DeviceKind::screen;
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name == "PRN" || name == "LPT1" || name == "LPT2" || name == "LPT3") {
        return DeviceKind::printer;
    }
    return DeviceKind::none;
}

// Success for a command means just that it was forked; a missing program is noticed at close. A
// file is appended to, so later opens add to earlier output.
int open_printer(PrinterChannel* channel) {
    std::string_view target = platform_config().printer_target.view();
    if (target.empty()) return kDosDeviceFault;
    if (target.front() == '|') return start_print_command(target.substr(1), channel);
    int fd = open(std::string(target).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EACCES || errno == EROFS ? kDosWriteProtected : kDosDeviceFault;
    channel->fd = fd;
    channel->command = -1;
    return kDosOk;
}

namespace {

// Waits until the descriptor takes more bytes; false after the timeout.
bool wait_writable(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    for (;;) {
        int ready = poll(&entry, 1, kPrinterTimeoutSeconds * 1000);
        if (ready < 0 && errno == EINTR) continue;
        // An error or hang-up on the descriptor also counts as ready; the next write then reports
        // it.
        return ready > 0;
    }
}

// Repeats until all bytes are taken, as a write may accept a part: if 4 of 10 go, the loop sends
// the other 6. The timeout starts afresh at each wait, so a slow command that keeps reading is not
// cut off.
int write_bytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_writable(fd)) return kDosDeviceTimeout;
            continue;
        }
        if (written <= 0) return errno == ENOSPC ? kDosDiskFull : kDosDeviceFault;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return kDosOk;
}

// Waits for the print command; kills it when it has not ended after the timeout.
int wait_for_command(pid_t command) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kPrinterTimeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t ended = waitpid(command, &status, WNOHANG);
        if (ended == command) break;
        if (ended < 0 && errno != EINTR) return kDosDeviceFault;
        if (std::chrono::steady_clock::now() > give_up) {
            kill(command, SIGKILL);
            // The killed child must still be collected, or it would stay behind as a zombie.
            while (waitpid(command, &status, 0) < 0 && errno == EINTR) {
            }
            return kDosDeviceTimeout;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kDosOk : kDosDeviceFault;
}

}  // namespace

int write_printer(PrinterChannel& channel, std::string_view bytes) {
    return write_bytes(channel.fd, bytes);
}

// The descriptor is closed before waiting because that gives the command its end of input; the
// other way round, a command reading to the end would run into the timeout. The command's error
// replaces one from close. Both fields end at -1, so a second call does nothing and returns
// kDosOk.
int close_printer(PrinterChannel* channel) {
    int result = kDosOk;
    if (channel->fd >= 0 && close(channel->fd) != 0) result = kDosDeviceFault;
    channel->fd = -1;
    if (channel->command > 0) {
        int ended = wait_for_command(channel->command);
        if (ended != kDosOk) result = ended;
        channel->command = -1;
    }
    return result;
}

}  // namespace qb::platform

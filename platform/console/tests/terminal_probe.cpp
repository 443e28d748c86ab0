// A two-process stand-in for the launcher and a program, for the real-terminal tests: the
// parent prepares the terminal and waits; the child starts the console, shows every key on the
// screen and logs it as hex to LOG until "q".  The parent restores the terminal however the
// child ended.  "w" shows a line and polls for a key without reading it, like a timed pause.
// Usage: terminal_probe LOG
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/console/display.h"
#include "platform/console/keyboard.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace {

using namespace qb::platform;
using namespace qb::console;

std::string hex(const std::string& key) {
    std::string out;
    char byte[4];
    for (unsigned char c : key) {
        std::snprintf(byte, sizeof byte, "%02X", c);
        out += byte;
    }
    return out;
}

void show(int row, const std::string& text, std::uint8_t attribute) {
    for (int column = 0; column < kScreenColumns; ++column) {
        const char c = column < int(text.size()) ? text[column] : ' ';
        screen_memory().cells[row * kScreenColumns + column] = {std::uint8_t(c), attribute};
    }
}

// A timed pause: a message is written and the program polls for a key without reading one.
// The line is written just after a flush, as work between key waits does, so touching the display
// alone does not show it.
void wait_for_a_key() {
    qb::console::display_flush();
    show(23, "WAITING FOR A KEY", 0x07);
    qb::console::display_touched();
    while (!qb::console::key_waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int run_program(const char* log_path) {
    qb::console::console_start();
    std::ofstream log(log_path, std::ios::app);
    log << "ready " << getpid() << std::endl;
    show(0, "PROBE \xcd\xcd", 0x1E);
    for (int row = 1;; row = row % 23 + 1) {
        const std::string key = qb::console::read_key();
        log << hex(key) << std::endl;
        show(row, "KEY " + hex(key), 0x07);
        if (key == "q") return 0;
        if (key == "w") wait_for_a_key();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string error;
    if (!create_machine_block(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    qb::console::console_prepare_terminal();
    const pid_t child = fork();
    if (child == 0) _exit(run_program(argv[1]));
    int status = 0;
    waitpid(child, &status, 0);
    qb::console::console_restore_terminal();
    if (WIFSIGNALED(status)) std::printf("program ended by signal %d\n", WTERMSIG(status));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

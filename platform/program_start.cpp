#include "platform/program_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/machine_block.h"

extern char** environ;

namespace qb::platform {

void start_program(const char* program_name) {
    std::string error;
    if (!attach_machine_block(&error)) {
        std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        std::exit(2);
    }
    console_start();
}

int exec_program(const std::string& host_path) {
    display_flush();
    char* arguments[] = {const_cast<char*>(host_path.c_str()), nullptr};
    execve(host_path.c_str(), arguments, environ);
    // Only reached on failure.
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return 53;
        case ENAMETOOLONG:
            return 52;
        case EACCES:
        case EPERM:
            return 75;
        default:
            return 57;
    }
}

void end_session(int exit_code) {
    display_flush();
    write_screen_dump();
    std::exit(exit_code);
}

}  // namespace qb::platform

/*
 * Carries a session from one program to the next within the same process. start_program attaches
 * the shared machine block and then starts the console, exec_program replaces the running program
 * while keeping the block's descriptor open, and end_session shows and dumps the last screen
 * before exiting.
 */
#include "platform/program_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

extern char** environ;

namespace qb::platform {

void start_program(const char* program_name) {
    std::string error;
    if (!attach_machine_block(&error)) {
        std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        std::exit(2);
    }
    // Must follow the attach, since the configuration lies in the block.
    platform_config().running_program.assign(program_name);
    console_start();
}

int exec_program(const std::string& host_path) {
    // A zero byte inside the name would cut the path short at c_str().
    if (host_path.empty() || host_path.find('\0') != std::string::npos) return kDosBadName;
    display_flush();
    // If the exec fails, the caller gets an error code back with its DOS files already closed.
    dos_close_all();
    // The next program maps the same block: make sure the descriptor survives the exec.
    int fd = machine_block_fd();
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    char* arguments[] = {const_cast<char*>(host_path.c_str()), nullptr};
    execve(host_path.c_str(), arguments, environ);
    // Only reached on failure.
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return kDosFileNotFound;
        case ENAMETOOLONG:
            return kDosBadName;
        case EACCES:
        case EPERM:
            return kDosAccessError;
        default:
            return kDosIoError;
    }
}

void end_session(int exit_code) {
    display_flush();
    write_screen_dump();
    std::exit(exit_code);
}

}  // namespace qb::platform

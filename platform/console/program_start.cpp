#include "platform/console/program_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/console/display.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

extern char** environ;

namespace qb::console {
namespace {

// The launcher fills the drive map once; a block whose map makes no sense (no current drive,
// a relative folder) is damaged, and every file name would fail in a confusing way later.
bool drive_map_sound(std::string* error) {
    const platform::PlatformConfig& config = platform::platform_config();
    for (const platform::DriveMapping& drive : config.drives) {
        if (drive.letter == 0) continue;
        if (drive.letter < 'A' || drive.letter > 'Z' || drive.host_root.empty() ||
            drive.host_root.bytes[0] != '/') {
            *error = "damaged machine block: bad drive map";
            return false;
        }
    }
    if (!platform::dos_drive_mapped(config.current_drive)) {
        *error = "damaged machine block: the current drive is not mapped";
        return false;
    }
    return true;
}

}  // namespace

void start_program(const char* program_name) {
    std::string error;
    if (!platform::attach_machine_block(&error) || !drive_map_sound(&error)) {
        std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        std::exit(2);
    }
    platform::platform_config().running_program.assign(program_name);
    console_start();
}

int exec_program(const std::string& host_path) {
    if (host_path.empty() || host_path.find('\0') != std::string::npos)
        return platform::kDosBadName;
    display_flush();
    platform::dos_close_all();
    // The next program maps the same block: make sure the descriptor survives the exec.
    int fd = platform::machine_block_fd();
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    char* arguments[] = {const_cast<char*>(host_path.c_str()), nullptr};
    execve(host_path.c_str(), arguments, environ);
    // Only reached on failure.
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return platform::kDosFileNotFound;
        case ENAMETOOLONG:
            return platform::kDosBadName;
        case EACCES:
        case EPERM:
            return platform::kDosAccessError;
        default:
            return platform::kDosIoError;
    }
}

void end_session(int exit_code) {
    display_flush();
    write_screen_dump();
    std::exit(exit_code);
}

}  // namespace qb::console

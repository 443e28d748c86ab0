// Program files and directories through the platform's DOS files.
#include "framework/program_files.h"

#include "framework/handover.h"
#include "platform/dos_files.h"
#include "platform/session.h"

namespace qb::framework {

int resolve_program_file(std::string_view dos_name, std::string* host_path) {
    return platform::resolve_program_file(dos_name, host_path);
}

int change_dos_directory(std::string_view dos_path) {
    return platform::dos_change_directory(dos_path);
}

int dos_current_directory(char drive, std::string* directory) {
    return platform::dos_current_directory(drive, directory);
}

int make_program_directory_current() {
    const SessionRecord& record = platform::session();
    // The program directory is taken from the drive's root, so that making it current twice
    // does not descend twice.
    std::string_view directory = record.program_dir.view();
    while (!directory.empty() && directory.front() == '\\') directory.remove_prefix(1);
    return platform::dos_make_current(record.program_drive.view(), directory);
}

}  // namespace qb::framework

/*
 * Holds the installed hand-over steps in one shared object and runs them in a fixed order: the
 * program's close step, the closing of the DOS handles, the file manager's commit, then the
 * starter. A null close step is skipped and a null starter means exec_program_file, but a null
 * file manager step aborts the process.
 */
#include "framework/handover.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/program_files.h"
#include "platform/console/display.h"
#include "platform/console/program_start.h"
#include "platform/dos_files.h"

namespace qb::framework {
namespace {

struct HandoverSteps {
    HandoverStep close_files = nullptr;
    HandoverStep file_manager = nullptr;
    ProgramStarter starter = nullptr;
};

// The object is built on first use, so a setter works even when called during static
// initialisation.
HandoverSteps& steps() {
    static HandoverSteps installed;
    return installed;
}

int exec_program_file(std::string_view dos_name) {
    std::string host_path;
    if (int error = resolve_program_file(dos_name, &host_path); error != 0) return error;
    // Must precede the exec: once that succeeds, this program no longer runs to flush anything.
    console::display_flush();
    return console::exec_program(host_path);
}

}  // namespace

void set_close_files_step(HandoverStep step) {
    steps().close_files = step;
}
void set_file_manager_step(HandoverStep step) {
    steps().file_manager = step;
}
void set_program_starter(ProgramStarter starter) {
    steps().starter = starter;
}

void close_program_files() {
    if (steps().close_files != nullptr) steps().close_files();
    platform::dos_close_all();
}

int start_program_file(std::string_view dos_name) {
    close_program_files();
    if (steps().file_manager == nullptr) {
        std::fputs(
            "internal error: the program was not started with its start-up call, so its "
            "file manager step is missing\n",
            stderr);
        std::abort();
    }
    steps().file_manager();
    ProgramStarter starter = steps().starter != nullptr ? steps().starter : exec_program_file;
    return starter(dos_name);
}

}  // namespace qb::framework

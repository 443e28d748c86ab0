/*
 * Runs the framework's start first, then hands the file manager its name resolver and sets the
 * program kind.
 */
#include "db/program_start.h"

#include "db/file_manager.h"
#include "framework/program_start.h"
#include "platform/dos_files.h"

namespace qb::db {

void start_program(const char* program_name, ProgramKind kind) {
    framework::start_program(program_name, &fm_prepare_handover);
    fm_set_name_resolver(&platform::dos_host_name);
    set_program_kind(kind);
}

}  // namespace qb::db

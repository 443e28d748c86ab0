// QXMAIN, the hub of the system: every session starts here and every module returns here.
#include "db/database_open.h"
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "main/screens/dos_services.h"
#include "main/screens/start_up.h"
#include "platform/dos_files.h"

int main() {
    static qb::qxmain::PlatformDos dos;
    qb::framework::start_program("QXMAIN");
    qb::db::set_program_kind(qb::db::ProgramKind::main);
    qb::framework::set_close_files_step(&qb::platform::dos_close_all);
    qb::framework::set_file_manager_step(&qb::db::fm_prepare_handover);
    qb::qxmain::install_dos_services(&dos);
    qb::db::fm_set_name_resolver(&qb::platform::dos_host_name);
    qb::qxmain::run_qxmain();
}

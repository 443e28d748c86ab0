// QXMAIN, the hub of the system: every session starts here and every module returns here.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "main/start_up.h"
#include "platform/program_start.h"

int main() {
    qb::platform::start_program("QXMAIN");
    qb::set_program_kind(qb::ProgramKind::main);
    qb::set_file_manager_step(&qb::fm_prepare_handover);
    qb::qxmain::run_qxmain();
}

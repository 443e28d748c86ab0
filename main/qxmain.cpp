// QXMAIN, the hub of the system: every session starts here and every module returns here.
#include "db/program_start.h"
#include "main/screens/dos_services.h"
#include "main/screens/start_up.h"

int main() {
    static qb::qxmain::PlatformDos dos;
    qb::db::start_program("QXMAIN", qb::db::ProgramKind::main);
    qb::qxmain::install_dos_services(&dos);
    qb::qxmain::run_qxmain();
}

// QXREPRTP: prints reports from the open database.
#include "db/file_manager.h"
#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "framework/program_start.h"

int main() {
    qb::start_program("QXREPRTP");
    qb::set_file_manager_step(qb::fm_prepare_handover);
    qb::return_to_main_menu();
}

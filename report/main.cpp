// QXREPRTP: prints reports from the open database.
#include "db/file_manager.h"
#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "framework/program_start.h"

int main() {
    qb::framework::start_program("QXREPRTP");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    qb::framework::return_to_main_menu();
}

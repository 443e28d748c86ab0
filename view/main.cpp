// QXVIEW: views and edits the records of the open database.
#include "db/file_manager.h"
#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "framework/program_start.h"
#include "platform/session.h"

int main() {
    qb::framework::start_program("QXVIEW");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    // Nothing was saved, so QXMAIN goes straight to its menu without re-opening the database.
    qb::platform::session().handover_code = 1;
    qb::framework::return_to_main_menu();
}

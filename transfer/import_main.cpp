// QXIMPORT: imports records from other systems' files into a new or the open database.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "transfer/screens/import_screen.h"

int main() {
    qb::framework::start_program("QXIMPORT");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    qb::db::set_program_kind(qb::db::ProgramKind::search_print);
    qb::transfer::run_import_program();
}

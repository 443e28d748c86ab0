// QXEXPORT: exports the records of the open database to other systems' files.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "transfer/screens/export_screen.h"

int main() {
    qb::framework::start_program("QXEXPORT");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    qb::db::set_program_kind(qb::db::ProgramKind::search_print);
    qb::transfer::run_export_program();
}

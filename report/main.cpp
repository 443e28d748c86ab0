// QXREPRTP: prints reports from the open database.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "print/line_codes.h"
#include "report/report_program.h"

int main() {
    qb::framework::start_program("QXREPRTP");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    qb::db::set_program_kind(qb::db::ProgramKind::search_print);
    qb::printing::start_print_clock();
    qb::report::run_report_program();
}

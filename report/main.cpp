// QXREPRTP: prints reports from the open database.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "print/line_codes.h"
#include "report/report_program.h"

int main() {
    qb::start_program("QXREPRTP");
    qb::set_file_manager_step(qb::fm_prepare_handover);
    qb::set_program_kind(qb::ProgramKind::search_print);
    qb::printing::start_print_clock();
    qb::report::run_report_program();
}

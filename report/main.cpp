// QXREPRTP: prints reports from the open database.
#include "db/program_start.h"
#include "print/line_codes.h"
#include "report/report_program.h"

int main() {
    qb::db::start_program("QXREPRTP", qb::db::ProgramKind::search_print);
    qb::printing::start_print_clock();
    qb::report::run_report_program();
}

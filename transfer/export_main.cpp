// QXEXPORT: exports the records of the open database to other systems' files.
#include "db/program_start.h"
#include "transfer/screens/export_screen.h"

int main() {
    qb::db::start_program("QXEXPORT", qb::db::ProgramKind::search_print);
    qb::transfer::run_export_program();
}

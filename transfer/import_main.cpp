// QXIMPORT: imports records from other systems' files into a new or the open database.
#include "db/program_start.h"
#include "transfer/screens/import_screen.h"

int main() {
    qb::db::start_program("QXIMPORT", qb::db::ProgramKind::search_print);
    qb::transfer::run_import_program();
}

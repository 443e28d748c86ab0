// QXINDEX: Index Data.
#include "db/program_start.h"
#include "utility/screens/utility_screens.h"

int main() {
    // Comes first because run_index_program reads the session at once.
    qb::db::start_program("QXINDEX", qb::db::ProgramKind::search_print);
    qb::utility::run_index_program();
}

// QXCREATE: Create a New Database (option 0) and Reconfigure Database (option 9).
#include "db/program_start.h"
#include "utility/screens/utility_screens.h"

int main() {
    qb::db::start_program("QXCREATE", qb::db::ProgramKind::search_print);
    qb::utility::run_create_program();
}

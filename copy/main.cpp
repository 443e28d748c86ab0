// QXCOPY: copies, and deletes over a range, the records of the open database.
#include "copy/copy_program.h"
#include "db/program_start.h"

int main() {
    qb::db::start_program("QXCOPY", qb::db::ProgramKind::search_print);
    qb::copy::run_copy_program();
}

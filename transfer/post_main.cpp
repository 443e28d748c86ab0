// QXPOST: adds the records of another database to the open one (Append Databases).
#include "db/program_start.h"
#include "transfer/screens/append_screen.h"

int main() {
    qb::db::start_program("QXPOST", qb::db::ProgramKind::search_print);
    qb::transfer::run_post_program();
}

// QXLABELP: prints mailing labels from the open database.
#include "db/program_start.h"
#include "label/label_program.h"

int main() {
    qb::db::start_program("QXLABELP", qb::db::ProgramKind::search_print);
    qb::label::run_label_program();
}

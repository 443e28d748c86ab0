// QXLABELP: prints mailing labels from the open database.
#include "db/file_manager.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "label/label_program.h"

int main() {
    qb::framework::start_program("QXLABELP");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    qb::label::run_label_program();
}

// QXSEARCH: searches the records of the open database.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "platform/session.h"
#include "search/screens.h"

int main() {
    qb::framework::start_program("QXSEARCH");
    qb::framework::set_file_manager_step(qb::db::fm_prepare_handover);
    qb::db::set_program_kind(qb::db::ProgramKind::search_print);
    // Searching changes no record: QXMAIN goes straight to its menu without re-opening.
    qb::platform::session().handover_code = 1;
    qb::search::run_search_program();
}

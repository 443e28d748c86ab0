// QXSEARCH: searches the records of the open database.
#include "db/program_start.h"
#include "platform/session.h"
#include "search/screens.h"

int main() {
    qb::db::start_program("QXSEARCH", qb::db::ProgramKind::search_print);
    // Searching changes no record: QXMAIN goes straight to its menu without re-opening.
    qb::platform::session().handover_code = 1;
    qb::search::run_search_program();
}

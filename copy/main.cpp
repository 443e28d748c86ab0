// QXCOPY: the Utilities menu's work on whole databases; module_option says which.
#include "db/program_start.h"
#include "platform/session.h"
#include "transfer/screens/transfer_screens.h"
#include "utility/screens/utility_screens.h"

namespace {
constexpr int kPackOption = 6;
}

int main() {
    qb::db::start_program("QXCOPY", qb::db::ProgramKind::search_print);
    if (qb::platform::session().module_option == kPackOption) qb::utility::run_pack_option();
    // Copy, Summarize, Backup, Duplicate Design and Delete Range are not part of this program yet.
    qb::transfer::transfer_frame("U t i l i t i e s");
    qb::transfer::show_problem("This utility is not available in this system yet");
    qb::transfer::leave_transfer(false);
}

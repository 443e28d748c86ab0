// QXCOPY: the Utilities menu's work on whole databases; module_option says which.
#include "copy/copy_program.h"
#include "db/program_start.h"
#include "platform/session.h"
#include "utility/screens/utility_screens.h"

namespace {
constexpr int kPackOption = 6;
}

int main() {
    qb::db::start_program("QXCOPY", qb::db::ProgramKind::search_print);
    if (qb::platform::session().module_option == kPackOption) qb::utility::run_pack_option();
    qb::copy::run_copy_program();
}

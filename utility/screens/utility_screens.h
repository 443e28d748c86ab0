// The screens of the utility modules: QXCOPY's Pack (option 6), QXCREATE (0 Create a New
// Database, 9 Reconfigure Database) and QXINDEX.  Each works on the session's current database
// and ends by handing back to the main menu.
#pragma once

namespace qb::utility {

[[noreturn]] void run_pack_option();
[[noreturn]] void run_create_program();
[[noreturn]] void run_index_program();

}  // namespace qb::utility

// Erase a Database: pick a database from the list, confirm, and delete it with every side file
// and its listed index files.
#pragma once

namespace qb::qxmain {

enum class EraseEnd {
    options,         // back to the Database Options menu
    main_menu,       // the user said N or pressed Esc at the question
    current_erased,  // the current database is gone; the user confirmed the notice
    reopen,          // the current database could not be erased; the start-up opens it again
};

EraseEnd erase_a_database();

}  // namespace qb::qxmain

// The Database Options menu (main-menu item D): select, create, field rules, reconfigure, erase,
// rename and duplicate the design of a database.
#pragma once

#include <string>

#include "main/screens/flow.h"

namespace qb::qxmain {

Flow run_database_options();

// Select a Database: closes the current database (after making sure a floppy still holds it)
// and clears the name, so that the start-up sequence shows the Database Directory.
Flow select_a_database();

// The database that was current before Select a Database; Esc in the directory returns to it.
std::string& previous_database();

}  // namespace qb::qxmain

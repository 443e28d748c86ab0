// The main menu: the current database and its state, seventeen items in two columns, F1 Database
// Format, F2 Status and, while the search list is in use, F3 to turn it off.
#pragma once

#include "main/screens/flow.h"

namespace qb::qxmain {

// Prepares, draws and runs the main menu until a screen asks for the start-up sequence again.
// Starting a module or Quit does not return.
Flow run_main_menu();

// The remembered selection of the Database Options menu; every main-menu dispatch resets it.
int& database_options_selection();

}  // namespace qb::qxmain

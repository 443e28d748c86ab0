// re-Name Database: gives the current database a new name; every side file moves with it, index
// files keep their names.
#pragma once

#include "main/screens/flow.h"

namespace qb::qxmain {

// Returns main_menu when nothing was renamed, restart when the renamed database is to be opened.
Flow rename_current_database();

}  // namespace qb::qxmain

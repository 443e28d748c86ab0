// The Database Format screen (main-menu F1): the fields of the current database, fifteen a page.
#pragma once

namespace qb::qxmain {

// Returns for the main menu (F10 or Esc); the main-menu key restarts the main menu.
void show_database_format();

}  // namespace qb::qxmain

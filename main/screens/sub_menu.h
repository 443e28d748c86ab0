// The five small sub-menus of the main menu (Utilities, Print Options, Transfer Data, Relational
// Commands, Global Update/Delete): each only picks the module to start and its module_option.
#pragma once

#include "main/logic/menu_tables.h"

namespace qb::qxmain {

// Draws and runs the menu.  Returns for the main menu (Esc, a refused item, or a module whose
// file was missing); a started module does not return.
void run_sub_menu(const SubMenu& menu);

// Items at column 27 on rows 6, 8, 10 ..., "Esc" "Main Menu" on row 25 and the rule line.
void draw_item_column(std::string_view title, const std::string_view* labels, int count);

}  // namespace qb::qxmain

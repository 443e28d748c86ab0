// The search program's screens: the menu and its flows, the table and formula screens and the
// run.  Every screen keeps the main-menu key's way out: it ends the program.
#pragma once

#include <string_view>

#include "db/range_selection.h"
#include "search/criteria.h"

namespace qb::search {

// The search menu and every flow from it; ends by starting the main menu.
[[noreturn]] void run_search_program();

// Table screen: true on F10 (accept), false on Esc.  `saving` selects the F10 legend.
bool edit_table(SearchCriteria& criteria, bool saving);

// Formula screen: true on F10 with a logical formula compiled into criteria, false on Esc (or an
// empty formula); criteria is unchanged then.
bool edit_formula(SearchCriteria& criteria);

// The run over the range: the work list, the counters, the search list; ends by starting the main
// menu.
[[noreturn]] void run_search(const SearchCriteria& criteria, db::RangeState& range);

// A full-screen notice: the title "N o t i c e", the text at row 6, "Press Enter to Continue".
void notice(std::string_view text);

}  // namespace qb::search

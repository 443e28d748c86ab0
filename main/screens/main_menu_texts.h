// What the main menu shows about the current database, computed once per preparation.
#pragma once

#include <string>

namespace qb::qxmain {

// Steps of the preparation: low-water marks, primary index name (resetting a primary index
// number outside 1..5 to record-number order), the input form's "Default" description and the
// colour defaults.  Returns the primary index display name.
std::string prepare_main_menu();

// The count held in the search list file (record 1, a 16-bit count); 0 when it cannot be read.
unsigned search_list_count();

}  // namespace qb::qxmain

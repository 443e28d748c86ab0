// The state of the BROWSE table while QXVIEW runs (view/browse.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/browse_definition.h"

namespace qb::view {

struct BrowseRow {
    std::uint16_t record = 0;
    std::uint32_t list_position = 0;  // in the search list, when it is in use
    bool deleted = false;
    std::vector<std::string> cells;  // one per column: the text shown, before window cutting
};

struct BrowseState {
    BrowseDefinition definition;
    bool loaded = false;            // name.BRW was looked for
    int column = 0;                 // the current column (index into definition.columns)
    int left = 0;                   // the first column shown
    std::vector<BrowseRow> rows;    // the records on the screen, top to bottom
    int row = 0;                    // the current row
    bool from_view = false;         // entered from VIEW with B: Esc goes back there
    bool view_from_browse = false;  // VIEW entered from here with V: its Esc comes back
    bool other_line = false;
};

}  // namespace qb::view

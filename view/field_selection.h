// The field selection screen ("F i e l d   S e l e c t i o n"): the user marks the fields that
// Locate, Replace or the browse column list work on.  The caller's title line ("Look in which
// field(s)", ...) is shown on row 24.
//
// Keys: Up, Down, PgUp, PgDn, Home, End and the column keys move; Space toggles the mark of the
// current field; a letter or digit moves to the next field whose name starts with it; F3 marks
// every field except memo fields, F4 every field; F10 accepts, Esc cancels; the main-menu key
// leaves for the main menu.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::view {

// fields: 1-based (entry 0 unused), data and calculated fields.  Returns one mark per entry of
// `fields` (entry 0 false) on F10, nullopt on Esc.  `marked` gives the marks to start from.
std::optional<std::vector<bool>> select_fields(const std::vector<FieldDef>& fields,
                                               std::string_view caller_title,
                                               std::vector<bool> marked = {});

}  // namespace qb::view

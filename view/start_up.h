// QXVIEW's start-up: the definition files, the record order, the previous-record values and the
// first mode.
#pragma once

#include <string>
#include <string_view>

#include "view/view_session.h"

namespace qb::view {

// The definition files of the open database: name.RUL and name.IF + the session's form letter.
// A missing file means no rules / the default form without a word; a damaged one says so on
// row 24 and is not used.  A form file that cannot be found also clears the form letter.
void load_definitions(ViewSession& v);

// Start-up steps 2 to 6: the order, the previous-record values, the first record and the mode
// to start in.
void start_view(ViewSession& v, Mode requested);

// Reads a whole side file of the data directory: its DOS error number (0 on success).
int read_side_file(std::string_view extension, std::string* text);

}  // namespace qb::view

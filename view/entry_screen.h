// The entry screen of ENTER and CHANGE: the cursor visits the form's input positions, the field
// rules apply as each field is left, and the record is saved with its checks.
//
// Life of one record on the entry screen:
//   editing   a field at a time; Esc -> forgetting; F10 (or, in ENTER, past the last field)
//             -> checking
//   checking  calculated fields, ranges, required fields, unique keys; a refusal -> editing on
//             the field concerned
//   saving    CHANGE saves at once; ENTER asks where to go next (the next record, VIEW, the main
//             menu, or back to editing)
//   forgetting  row 25 asks where to go without saving; Esc -> checking
#pragma once

#include "view/view_session.h"

namespace qb::view {

// Runs the entry screen in v.mode (enter or change) until the user leaves it.  Returns the mode
// to go on in (view); leaving for the main menu does not return.
Mode run_entry_screen(ViewSession& v);

// Commits what is pending, tells QXMAIN whether a record was saved and returns to the main menu.
[[noreturn]] void leave_qxview(const ViewSession& v);

}  // namespace qb::view

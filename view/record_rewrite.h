// Rewriting the record on the screen outside the entry screen (a replacement, a memo saved from
// VIEW): the checks and the all-or-nothing save of CHANGE (view/record_save.h).
#pragma once

#include <string>
#include <vector>

#include "view/view_session.h"

namespace qb::view {

// REQUIRES: the record buffer holds record v.record as read.  `values` are screen values.
// Computes the keys, refuses a key that cannot be computed or is not unique (with the message
// of the uniqueness check), and saves.  *primary_moved tells whether the primary index key
// changed (the caller re-locates the index cursor).  False when nothing was saved.
bool rewrite_record(ViewSession& v, std::vector<std::string> values, bool* primary_moved);

}  // namespace qb::view

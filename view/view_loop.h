// The VIEW loop: the record screen with its command line, one key at a time.
#pragma once

#include "platform/session.h"
#include "view/view_session.h"

namespace qb::view {

// Takes the record in the record buffer (session().database.current_record) as the one shown.
void take_current_record(ViewSession& v, bool deleted);

// Runs VIEW until the user asks for CHANGE or ENTER (returned as v.mode) or leaves QXVIEW.
Mode run_view(ViewSession& v);

}  // namespace qb::view

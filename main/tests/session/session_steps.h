// What QXMAIN's session tests share: reading a file the session wrote (the snap step that writes
// the screen into the session folder is Session::snap).
#pragma once

#include "tests/session_helper.h"

namespace qb::qxmain::testing {

using qb::testing::read_text;

}  // namespace qb::qxmain::testing

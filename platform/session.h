// The session record of this program: a view of the machine block's session area, so it
// survives every exec (records/session_record.h describes the record).
#pragma once

#include "records/session_record.h"

namespace qb::platform {

// Once the machine block is attached (platform/machine_block.h; asserted in debug builds).
SessionRecord& session();

}  // namespace qb::platform

// Restores the last session's choices from QX.CFG in the program folder, when it is there and
// ours: data location, database name, help mode, printer letter and adapter type.
#pragma once

#include <string>

#include "framework/session_record.h"

namespace qb::launcher {

// Returns true when QX.CFG was read and applied.  A data drive that is not mapped in this
// session is not taken (the data location stays as it was).
// REQUIRES: the drive map is set up.
bool restore_from_qx_config(const std::string& home, SessionRecord* session);

// True for a database name the command line may give: an 8.3 base name without extension.
bool valid_database_name(const std::string& name);

}  // namespace qb::launcher

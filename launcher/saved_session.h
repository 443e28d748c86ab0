// Restoring the last session from QX.CFG in the program folder: data location, database name,
// help mode, printer letter and adapter type, as QXMAIN saved them.
#pragma once

#include <string>

#include "platform/platform_config.h"
#include "records/session_record.h"

namespace qb::launcher {

struct CommandLineChoices {
    // C: is not the last session's data folder (--data was given, or that folder is gone): the
    // start location wins over the stored one.
    bool location_changed = false;
    std::string database;  // --db NAME; empty = none given
};

// Reads QX.CFG from `program_home` when it is there and applies it to `session` under these
// rules: a missing, short or damaged file changes nothing; a data drive that is not mapped
// keeps the start location; when the location changed the stored location is not used; the
// stored database name is kept only when its data file is in the location used (else QXMAIN
// starts with its directory); --db always names the database.
void restore_saved_session(const std::string& program_home, const CommandLineChoices& given,
                           const platform::PlatformConfig& config, SessionRecord* session);

}  // namespace qb::launcher

// Restoring the last session from QX.CFG in the program folder: data location, database name,
// help mode, printer letter and adapter type, as QXMAIN saved them.
#pragma once

#include <string>

#include "platform/platform_config.h"
#include "records/session_record.h"

namespace qb::launcher {

struct CommandLineChoices {
    bool data_given = false;  // --data: the command line's location wins
    std::string database;     // --db NAME; empty = none given
};

// Reads QX.CFG from `program_home` when it is there and applies it to `session` under these
// rules: a missing, short or damaged file changes nothing; a data drive that is not mapped
// keeps the start location; with --data the stored location is not used, and the stored database
// name only when its data file is in the new location; --db always names the database.
void restore_saved_session(const std::string& program_home, const CommandLineChoices& given,
                           const platform::PlatformConfig& config, SessionRecord* session);

}  // namespace qb::launcher

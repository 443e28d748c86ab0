// What the launcher puts into a fresh SessionRecord before QXMAIN first starts: the key table,
// the colours, the screen fields, the read-only tables and the start locations.  Every field not
// named here stays zero, as the programs expect of a new session.
#pragma once

#include "records/session_record.h"

namespace qb::launcher {

// The drive letter the program folder is mapped to (see drive_setup.h).
struct StartLocations {
    char program_drive = 'P';
    char data_drive = 'C';
};

// `session` is a fresh record: the zero-filled session area of a new machine block (or a
// value-initialised record in tests); every field the launcher owns is set.
void fill_session_record(const StartLocations& where, bool monochrome, SessionRecord* session);

// The key codes of the roles, from the PC keyboard (platform/key_codes.h).
void fill_key_table(KeyTable* keys);

// White on blue for the screen, cyan and yellow accents; or the monochrome pairs.
void fill_colours(bool monochrome, ColourTable* colours);

// The function lists, stack capacities, month and day names, the English number words and
// currency texts, and the file manager's error classes.
void fill_read_only_tables(ReadOnlyTables* tables);

}  // namespace qb::launcher

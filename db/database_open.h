// The open database: QXMAIN's open sequence and the way the database is closed again.
//
// Lifecycle of the current database (all in the machine block, so it spans program changes):
//   closed   no data file 0, no far buffers; DatabaseState.name may still name the choice
//   open     data file 0 (and memo file 0 when the .DBF has one) open in the file manager,
//            indexes 1..index_count on slots 0..4 with their key expressions compiled and key
//            buffers bound; field table, record, memo and scratch buffers allocated.
//   open_database():  closed/open -> open, or -> closed with false when any step failed (the
//                     user has seen the message).
//   close_database(): open -> closed (leaving the system, selecting another database).
#pragma once

#include <string>
#include <string_view>

#include "platform/session.h"

namespace qb::db {

// Opens session().database.name in data drive + data directory: the data file, the memo file
// when the first byte of the .DBF says 0x83, record count, field table, record buffer, the
// database's settings (.DRF, created with defaults when missing), then each listed index; an
// index that cannot be opened or whose key expression does not compile is dropped with the timed
// "Cannot open index file " message and the .DRF's index list is rewritten; an index older than
// the data file is named with a notice to rebuild it.  A data file that another session has open
// opens read-only, with a notice that says so.  Finally notes an
// existing search list (.SLT).  Allocation failure shows "Not enough memory to allocate buffer
// space.." and returns to the main menu.  Returns false when the open failed.
bool open_database();

// Closes data file 0, memo file 0 and every index slot and frees the far buffers (the key
// buffers, field table, record, memo and scratch buffers).  Safe on a closed database.
void close_database();

}  // namespace qb::db

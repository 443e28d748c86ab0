// Drive Selection (F4 in the Database Directory and on the "No Database Files!" notice): the user
// edits the data drive and path; a new location is tested before it is taken.
#pragma once

#include <string>

namespace qb::qxmain {

// Returns true when data_drive and data_dir took new values, false for Esc.
bool select_drive_and_path();

// Whether an error number from the location test still lets the location be taken: a missing
// file, a write-protected disk, a full disk or a full directory can all be read.
bool location_error_accepted(int error);

// Makes the data directory current; on failure the program directory becomes current again and
// the path error is reported (which clears data_dir).
void enter_data_dir();
// Makes the program directory current; a failure is the path error.
void enter_program_dir();

}  // namespace qb::qxmain

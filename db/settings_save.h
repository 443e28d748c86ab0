// Saving QX.CFG, the configuration that remembers where the data lives and the database last
// used (record layout in framework/settings_files.h).
#pragma once

namespace qb {

// Writes record 1 of QX.CFG, in the program directory, from the session.  A write that fails
// goes to the last-resort error report (and does not return).
void save_qx_config();

}  // namespace qb

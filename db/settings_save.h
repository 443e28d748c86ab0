// Saving the settings files: QX.CFG, the configuration that remembers where the data lives and
// the database last used, and the open database's .DRF (record layouts in
// framework/settings_files.h).
#pragma once

namespace qb {

// Writes record 1 of QX.CFG, in the program directory, from the session.  A write that fails
// goes to the last-resort error report (and does not return).
void save_qx_config();

// Rewrites the display and calc modes and the five default letters in the open database's .DRF
// record, keeping every other byte.  A missing .DRF is written afresh from the session's
// defaults; a failed read or write goes to the last-resort error report (and does not return).
void save_database_settings();

}  // namespace qb

// Saving the settings files: QX.CFG, the configuration that remembers where the data lives and
// the database last used, and the open database's .DRF (record layouts in
// framework/settings_files.h).
#pragma once

#include <cstdint>

namespace qb::db {

// Bit of SessionRecord::session_flags: QX.CFG could not be written and the user has been told;
// later saves of this session that fail say nothing.
inline constexpr std::uint16_t kSettingsNotSavedFlag = 4;

// Writes record 1 of QX.CFG, in the program directory, from the session.  The file is replaced
// whole (a failed write leaves the old one as it was).  When it cannot be written the session
// goes on: the first failure of a session says so on rows 24 and 25 and waits for Enter.  False
// when the file was not written.
bool save_qx_config();

// Rewrites the display and calc modes and the five default letters in the open database's .DRF
// record, keeping every other byte (the file is replaced whole).  A missing .DRF is written afresh
// from the session's defaults.  A file that cannot be written is said on rows 24 and 25 (the
// session goes on with the settings it has); false then.
bool save_database_settings();

}  // namespace qb::db

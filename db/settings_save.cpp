/*
 * Writes the session's settings to QX.CFG and to the open database's .DRF file. Each file's full
 * content is built in memory and handed to replace_host_file, whose non-zero result is turned into
 * a message for the user. A failure is returned as false and the session carries on. QX.CFG
 * failures are announced once per session, .DRF failures each time.
 */
#include "db/settings_save.h"

#include <algorithm>
#include <cerrno>

#include "framework/error_report.h"
#include "framework/settings_files.h"
#include "platform/clock.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::db {
namespace {

// The system's error number for a failed write (the error report's table).
int write_error_code(int error) {
    // A used-up quota or a file over the size limit is reported as a full disk; errors in neither
    // group become a general I/O error.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return platform::kDosDiskFull;
    if (error == EACCES || error == EROFS || error == EPERM) return platform::kDosWriteProtected;
    return platform::kDosIoError;
}

// Said once per session: the settings still hold for this session, only the next start will not
// find them.
void tell_settings_not_saved(int error, std::string_view file) {
    ui::beep();
    ui::acknowledge_message(framework::error_message(write_error_code(error), 0) + ": " +
                                std::string(file) + " cannot be written, settings are not saved.",
                            ui::MessageKind::error);
}

}  // namespace

bool save_qx_config() {
    const framework::SettingsRecord bytes =
        framework::encode_qx_config(framework::qx_config_from_session(platform::session()));
    const std::string path = platform::platform_config().program_dir.str() + "/QX.CFG";
    const int error = platform::replace_host_file(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (error == 0) return true;
    SessionRecord& s = platform::session();
    // The flag is set along with the first message, so later failures only return false.
    // save_database_settings does not consult it.
    if ((s.session_flags & kSettingsNotSavedFlag) == 0) {
        s.session_flags |= kSettingsNotSavedFlag;
        tell_settings_not_saved(error, "QX.CFG");
    }
    return false;
}

bool save_database_settings() {
    const SessionRecord& s = platform::session();
    const std::string name = s.database.name.str() + ".DRF";
    std::string host;
    int error = 0;
    if (!platform::resolve_dos_path(s.data_drive.str() + s.data_dir.str() + name, true, &host,
                                    &error)) {
        tell_settings_not_saved(EACCES, name);
        return false;
    }
    // The test for an empty drive must come first, as the first character is read next.
    if (!s.data_drive.empty() && platform::dos_drive_read_only(s.data_drive.view()[0])) {
        tell_settings_not_saved(EROFS, name);
        return false;
    }
    framework::SettingsRecord record;
    // Blanks fill the tail when the existing file is shorter than one record.
    record.fill(' ');
    std::string existing;
    // An empty file is treated like a missing one and gets the defaults.
    if (platform::read_host_file(host, &existing) && !existing.empty()) {
        std::copy_n(existing.begin(), std::min(existing.size(), record.size()), record.begin());
    } else {
        framework::encode_drf(framework::default_drf(s.colours, platform::now()), &record);
    }
    // Patched last, so the session's modes and letters replace those copied from the file or taken
    // from the defaults.
    framework::patch_modes_and_letters(s, &record);
    std::string content(reinterpret_cast<const char*>(record.data()), record.size());
    // The file is replaced whole, so whatever followed the first record must be added back or it
    // would be lost.
    if (existing.size() > record.size()) content += existing.substr(record.size());
    error = platform::replace_host_file(host, content);
    if (error == 0) return true;
    tell_settings_not_saved(error, name);
    return false;
}

}  // namespace qb::db

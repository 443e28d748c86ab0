#include "db/settings_save.h"

#include <cerrno>

#include "framework/error_report.h"
#include "framework/settings_files.h"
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
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return framework::kErrorDiskFull;
    if (error == EACCES || error == EROFS || error == EPERM) return framework::kErrorWriteProtected;
    return framework::kErrorDeviceIo;
}

// Said once per session: the settings still hold for this session, only the next start will not
// find them.
void tell_settings_not_saved(int error) {
    ui::beep();
    ui::clear_line(24);
    ui::clear_line(25);
    ui::message_line(framework::error_message(write_error_code(error), 0) +
                         ": QX.CFG cannot be written, settings are not saved.",
                     ui::MessageKind::error);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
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
    if ((s.session_flags & kSettingsNotSavedFlag) == 0) {
        s.session_flags |= kSettingsNotSavedFlag;
        tell_settings_not_saved(error);
    }
    return false;
}

}  // namespace qb::db

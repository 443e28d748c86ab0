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

namespace qb {
namespace {

// The system's error number for a failed write (the error report's table).
int write_error_code(int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return kErrorDiskFull;
    if (error == EACCES || error == EROFS || error == EPERM) return kErrorWriteProtected;
    return kErrorDeviceIo;
}

// Said once per session: the settings still hold for this session, only the next start will not
// find them.
void tell_settings_not_saved(int error) {
    beep();
    clear_line(24);
    clear_line(25);
    message_line(error_message(write_error_code(error), 0) +
                     ": QX.CFG cannot be written, settings are not saved.",
                 MessageKind::error);
    locate(25, 1);
    set_colour(screen_highlight());
    press_enter();
    set_colour(screen_normal());
    clear_line(24);
    clear_line(25);
}

}  // namespace

bool save_qx_config() {
    const SettingsRecord bytes = encode_qx_config(qx_config_from_session(session()));
    const std::string path = platform::platform_config().program_dir.str() + "/QX.CFG";
    const int error = platform::replace_host_file(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (error == 0) return true;
    SessionRecord& s = session();
    if ((s.session_flags & kSettingsNotSavedFlag) == 0) {
        s.session_flags |= kSettingsNotSavedFlag;
        tell_settings_not_saved(error);
    }
    return false;
}

}  // namespace qb

#include "db/settings_save.h"

#include <cerrno>
#include <fstream>

#include "framework/error_report.h"
#include "framework/settings_files.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb {
namespace {

// The system's error number for a failed write (the error report's table).
int write_error_code(int error) {
    if (error == ENOSPC) return 61;
    if (error == EACCES || error == EROFS || error == EPERM) return 70;
    return 57;
}

}  // namespace

void save_qx_config() {
    const SettingsRecord bytes = encode_qx_config(qx_config_from_session(session()));
    const std::string path = platform::platform_config().program_dir.str() + "/QX.CFG";
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
    }
    if (!out) report_error(write_error_code(errno), 0);
}

}  // namespace qb

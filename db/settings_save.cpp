#include "db/settings_save.h"

#include <cerrno>
#include <fstream>

#include "framework/error_report.h"
#include "framework/settings_files.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/platform_config.h"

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

namespace {

struct DosHandle {
    int handle = -1;
    ~DosHandle() {
        if (handle >= 0) platform::dos_close(handle);
    }
};

}  // namespace

void save_database_settings() {
    const SessionRecord& s = session();
    const std::string path = s.data_drive.str() + s.data_dir.str() + s.database.name.str() + ".DRF";
    DosHandle file;
    int error = platform::dos_open(path, platform::DosAccess::read_write, &file.handle);
    SettingsRecord bytes;
    bytes.fill(' ');
    if (error == platform::kDosFileNotFound) {
        error = platform::dos_create(path, &file.handle);
        if (error == 0) encode_drf(default_drf(s.colours, platform::now()), &bytes);
    } else if (error == 0) {
        std::size_t got = 0;
        error = platform::dos_read(file.handle, bytes.data(), bytes.size(), &got);
    }
    if (error == 0) {
        patch_modes_and_letters(s, &bytes);
        std::int64_t at = 0;
        error = platform::dos_seek(file.handle, 0, platform::DosSeek::from_start, &at);
    }
    if (error == 0) {
        error = platform::dos_write(file.handle,
                                    {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    if (error == 0) error = platform::dos_flush(file.handle);
    if (error != 0) report_error(error, 0);
}

}  // namespace qb

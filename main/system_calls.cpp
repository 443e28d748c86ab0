// The DOS half of QXMAIN's system services, forwarded to the installed implementation.
#include "main/system_calls.h"

#include "framework/error_report.h"
#include "framework/session_record.h"
#include "framework/settings_files.h"

namespace qb::qxmain {
namespace {

// Not owned: nothing here deletes it, so the installed object must outlive its use, and it must be
// installed before the first call below.
DosServices* g_services = nullptr;

DosServices& services() {
    return *g_services;
}

}  // namespace

void install_dos_services(DosServices* services) {
    g_services = services;
}

int change_directory(std::string_view drive, std::string_view path) {
    return services().change_directory(drive, path);
}

int current_directory_of(char drive_letter, std::string* directory) {
    return services().current_directory_of(drive_letter, directory);
}

int probe_file(std::string_view dos_path) {
    return services().probe_file(dos_path);
}

int create_and_delete(std::string_view dos_path) {
    return services().create_and_delete(dos_path);
}

std::unique_ptr<DataFolder> open_data_folder(std::string_view drive, std::string_view directory) {
    return services().open_data_folder(drive, directory);
}

void save_qx_config_file() {
    const SessionRecord& s = session();
    SettingsRecord record = encode_qx_config(qx_config_from_session(s));
    std::string path = s.program_drive.str() + s.program_dir.str() + "QX.CFG";
    // Views record's bytes without copying, so record must live until the write returns.
    std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
    int error = services().write_file(path, bytes);
    // Zero means written; a failure is reported.
    if (error != 0) report_error(error, 0);
}

}  // namespace qb::qxmain

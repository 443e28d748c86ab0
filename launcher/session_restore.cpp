#include "launcher/session_restore.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "framework/settings_files.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"

namespace qb::launcher {
namespace {

// True when the folder exists on a mapped drive; the drive's current directory stays.
bool folder_exists(const std::string& drive, const std::string& directory) {
    std::string current;
    if (drive.size() != 2 || platform::dos_current_directory(drive[0], &current) != 0) return false;
    bool exists = platform::dos_change_directory(drive + "\\" + directory) == 0;
    platform::dos_change_directory(drive + "\\" + current);
    return exists;
}

}  // namespace

bool restore_from_qx_config(const std::string& home, SessionRecord* session) {
    std::ifstream in(home + "/QX.CFG", std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes(kSettingsRecordBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    QxConfig config;
    if (!decode_qx_config(bytes, &config)) return false;
    std::string drive = session->data_drive.str();
    std::string directory = session->data_dir.str();
    apply_qx_config(config, session);
    // A folder that is gone or a drive not mapped now would only give "Error reading data
    // base drive." at start-up: keep the command line's location instead.
    if (!folder_exists(config.data_drive, config.data_dir)) {
        session->data_drive.assign(drive);
        session->data_dir.assign(directory);
    }
    if (!valid_database_name(session->database.name.str())) session->database.name.clear();
    return true;
}

bool valid_database_name(const std::string& name) {
    return name.empty() || (name.find('.') == std::string::npos && platform::is_dos_name(name));
}

}  // namespace qb::launcher

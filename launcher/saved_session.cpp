/*
 * Carries the choices saved in QX.CFG over into a new session, as far as they still fit the
 * current drive map. The file is decoded into a config, its location and database name are
 * corrected against the mapped drives and the host folders behind them, and only the corrected
 * copy is applied to the session. The session must therefore already hold its start location,
 * which serves as the fallback. A database named on the command line is written last and wins.
 */
#include "launcher/saved_session.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "framework/settings_files.h"
#include "platform/host_files.h"
#include "records/cp437_text.h"

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;

// Bytes beyond the record size are cut off before decoding; a shorter file goes to the decoder as
// it is, and a refusal there counts the same as a missing file.
std::optional<framework::QxConfig> read_qx_config(const std::string& program_home) {
    std::string text;
    if (!platform::read_host_file((fs::path(program_home) / "QX.CFG").string(), &text)) {
        return std::nullopt;
    }
    if (text.size() > framework::kSettingsRecordBytes) text.resize(framework::kSettingsRecordBytes);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    framework::QxConfig config;
    if (!framework::decode_qx_config(bytes, &config)) return std::nullopt;
    return config;
}

// The result points into config.drives, so it is valid only while that list is unchanged.
const platform::DriveMapping* mapped_drive(const platform::PlatformConfig& config, char letter) {
    letter = upper(letter);
    for (const platform::DriveMapping& drive : config.drives) {
        if (drive.letter == letter) return &drive;
    }
    return nullptr;
}

// The host folder of a DOS directory (WORK\SUB\, or empty for the root) on a drive, each component
// matched without regard to case as the programs do; empty when a component is not there.
fs::path host_folder(const platform::DriveMapping& drive, const std::string& dos_dir) {
    fs::path folder = drive.host_root.str();
    std::string component;
    std::error_code failure;
    auto descend = [&]() {
        if (component.empty()) return true;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
            if (upper(entry.path().filename().string()) == upper(component) &&
                entry.is_directory(failure)) {
                folder = entry.path();
                component.clear();
                return true;
            }
        }
        return false;
    };
    for (char c : dos_dir) {
        if (c != '\\' && c != '/') {
            component += c;
        } else if (!descend()) {
            return {};
        }
    }
    return descend() ? folder : fs::path();
}

// True when the DOS directory on the drive holds NAME.DBF (any case).
bool data_file_in(const platform::DriveMapping& drive, const std::string& dos_dir,
                  const std::string& name) {
    fs::path folder = host_folder(drive, dos_dir);
    if (folder.empty() || name.empty()) return false;
    const std::string wanted = upper(name + ".DBF");
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
        if (upper(entry.path().filename().string()) == wanted && entry.is_regular_file(failure)) {
            return true;
        }
    }
    return false;
}

void apply_with_location(const framework::QxConfig& stored, const CommandLineChoices& given,
                         const platform::PlatformConfig& config, SessionRecord* session) {
    framework::QxConfig chosen = stored;
    // The length test comes first so that the letter is read only from a drive of the form "C:".
    bool stored_drive_usable =
        stored.data_drive.size() == 2 && mapped_drive(config, stored.data_drive[0]) != nullptr;
    if (given.location_changed || !stored_drive_usable) {
        // Keep the start location; the stored database belongs to the stored location.
        chosen.data_drive = session->data_drive.str();
        chosen.data_dir = session->data_dir.str();
    }
    // This check uses the location just settled, not the stored one, so a database name survives a
    // changed location if a data file of that name is there too.
    const platform::DriveMapping* data = mapped_drive(config, chosen.data_drive[0]);
    if (data == nullptr || !data_file_in(*data, chosen.data_dir, chosen.database_name)) {
        chosen.database_name.clear();
    }
    framework::apply_qx_config(chosen, session);
}

}  // namespace

void restore_saved_session(const std::string& program_home, const CommandLineChoices& given,
                           const platform::PlatformConfig& config, SessionRecord* session) {
    if (std::optional<framework::QxConfig> stored = read_qx_config(program_home)) {
        apply_with_location(*stored, given, config, session);
    }
    // This stands outside the block above so that the given name counts even when there is no
    // usable QX.CFG.
    if (!given.database.empty()) session->database.name = given.database;
}

}  // namespace qb::launcher

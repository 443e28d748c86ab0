/*
 * Saves the drive letters of a session as lines of text and reads them back at a later start. The
 * same header line guards both directions: reading yields nothing without it, and writing passes a
 * check for it along with the new text. Reading fills the launcher options, so recalled drives
 * take the same form as drives given on the command line.
 */
#include "launcher/drive_memory.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/host_files.h"

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "QUILLBASE drive map 1";

// Only the first bytes are compared, so a map with damaged drive lines still counts as ours, while
// an empty file does not.
bool is_ours(std::string_view existing) {
    return existing.substr(0, kHeader.size()) == kHeader;
}

bool usable_folder(const std::string& folder) {
    std::error_code failure;
    return !folder.empty() && folder.front() == '/' && fs::is_directory(folder, failure);
}

bool given(const Options& options, char letter) {
    for (const ExtraDrive& drive : options.drives) {
        if (drive.letter == letter) return true;
    }
    return false;
}

}  // namespace

std::vector<ExtraDrive> decode_drive_map(std::string_view text) {
    std::vector<ExtraDrive> drives;
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return {};
    while (std::getline(lines, line)) {
        // "X rw /folder"
        if (line.size() < 6 || line[0] < 'A' || line[0] > 'Z' || line[1] != ' ' || line[4] != ' ' ||
            (line.compare(2, 2, "rw") != 0 && line.compare(2, 2, "ro") != 0)) {
            // One bad line discards the drives read before it as well, so a damaged map is never
            // half used.
            return {};
        }
        // In "D ro /media/floppy" the character at index 3 is the o of ro, and the folder starts
        // at index 5.
        drives.push_back({line[0], line.substr(5), line[3] == 'o'});
    }
    return drives;
}

std::string encode_drive_map(const std::vector<ExtraDrive>& drives) {
    std::string text = std::string(kHeader) + "\n";
    for (const ExtraDrive& drive : drives) {
        // A line break in a folder name would split its entry, and decoding would then reject the
        // whole map.
        if (drive.folder.find('\n') != std::string::npos) continue;
        text += std::string(1, drive.letter) + (drive.read_only ? " ro " : " rw ") + drive.folder +
                "\n";
    }
    return text;
}

bool recall_drives(const std::string& program_home, Options* options) {
    if (!options->data_folder.empty()) return false;
    std::string text;
    if (!platform::read_host_file((fs::path(program_home) / kDriveMapFile).string(), &text)) {
        return false;
    }
    bool data_recalled = false;
    // C: and the program folder's letter count among the drives too.
    const std::size_t room = platform::kMaxDrives - 2;
    for (const ExtraDrive& drive : decode_drive_map(text)) {
        if (!usable_folder(drive.folder)) continue;
        // C: goes into the data folder, not the drive list, and its rw or ro mark is dropped.
        if (drive.letter == 'C') {
            options->data_folder = drive.folder;
            data_recalled = true;
        } else if (!given(*options, drive.letter) && options->drives.size() < room) {
            options->drives.push_back(drive);
        }
    }
    return data_recalled;
}

void remember_drives(const std::string& program_home, const platform::PlatformConfig& config,
                     char program_drive) {
    std::vector<ExtraDrive> drives;
    for (const platform::DriveMapping& mapping : config.drives) {
        // Letter 0 marks an unused slot.
        if (mapping.letter == 0 || mapping.letter == program_drive) continue;
        drives.push_back({mapping.letter, mapping.host_root.str(), mapping.read_only != 0});
    }
    platform::replace_host_file((fs::path(program_home) / kDriveMapFile).string(),
                                encode_drive_map(drives), is_ours);
}

}  // namespace qb::launcher

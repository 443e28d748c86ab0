/*
 * Turns the launcher options into the platform configuration, drives first, then switches, host
 * files and the clock. Each step that can fail returns false with a reason in the error string,
 * and the first failure ends the setup, so the configuration may then be partly filled. Drives go
 * in as C:, the extra drives, then the program folder, whose letter can be chosen only once the
 * others are known.
 */
#include "launcher/drive_setup.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;

bool existing_folder(const std::string& given, const char* what, std::string* absolute,
                     std::string* error) {
    std::error_code failure;
    // An empty name stands for the current folder, so C: is mapped there when no data folder is
    // set. The canonical form has links resolved and exists only for a path that exists; the error
    // code keeps a missing one from throwing.
    fs::path path = fs::canonical(given.empty() ? fs::path(".") : fs::path(given), failure);
    if (failure || !fs::is_directory(path, failure)) {
        *error = std::string(what) + " \"" + given + "\" is not an existing folder";
        return false;
    }
    *absolute = path.string();
    return true;
}

// A host file named on the command line; the programs may run in another folder, so it is made
// absolute now.  The file itself need not exist yet.
bool host_file(const std::string& given, const char* what, FixedString<512>* field,
               std::string* error) {
    // An option that was not given succeeds and leaves the field as it was.
    if (given.empty()) return true;
    std::error_code failure;
    std::string absolute = fs::absolute(given, failure).string();
    // A length equal to the capacity is already refused.
    if (failure || absolute.size() >= field->capacity()) {
        *error = std::string(what) + " \"" + given + "\" is not a usable file name";
        return false;
    }
    field->assign(absolute);
    return true;
}

// Fills the drive table of a configuration it does not own, from slot 0 upward without gaps. The
// count of used slots lives here and not in the configuration, so a second map on the same
// configuration would start again at slot 0 and overwrite the first one's drives.
class DriveMap {
  public:
    explicit DriveMap(platform::PlatformConfig* config) : config_(config) {}

    bool add(char letter, const std::string& folder, bool read_only, std::string* error) {
        // All three checks come before a slot is taken, so a refused drive leaves the table as it
        // was.
        if (taken(letter)) {
            *error = std::string("drive ") + letter + ": is given twice";
            return false;
        }
        if (used_ == platform::kMaxDrives) {
            *error = "too many drives (at most " + std::to_string(platform::kMaxDrives) + ")";
            return false;
        }
        if (folder.size() >= platform::DriveMapping{}.host_root.capacity()) {
            *error = "the folder of drive " + std::string(1, letter) + ": has too long a path";
            return false;
        }
        platform::DriveMapping& drive = config_->drives[used_++];
        drive.letter = letter;
        drive.read_only = read_only ? 1 : 0;
        drive.host_root.assign(folder);
        return true;
    }

    bool taken(char letter) const {
        for (int i = 0; i < used_; ++i) {
            if (config_->drives[i].letter == letter) return true;
        }
        return false;
    }

    // P when free, else the last free letter from Z down.
    char free_letter_for_programs() const {
        if (!taken('P')) return 'P';
        // C is never handed out. With P and Z taken the result is Y; with every letter from D to Z
        // taken it is 0.
        for (char letter = 'Z'; letter > 'C'; --letter) {
            if (!taken(letter)) return letter;
        }
        return 0;
    }

  private:
    platform::PlatformConfig* config_;
    int used_ = 0;
};

bool map_drives(const Options& options, const std::string& program_home,
                platform::PlatformConfig* config, char* program_drive, std::string* error) {
    DriveMap map(config);
    std::string folder;
    // The folder string is reused for each drive in turn, which works because every add stores its
    // folder before the next lookup overwrites it.
    if (!existing_folder(options.data_folder, "data folder", &folder, error)) return false;
    if (!map.add('C', folder, false, error)) return false;
    for (const ExtraDrive& extra : options.drives) {
        std::string what = "folder of drive ";
        what += extra.letter;
        what += ':';
        if (!existing_folder(extra.folder, what.c_str(), &folder, error)) return false;
        if (!map.add(extra.letter, folder, extra.read_only, error)) return false;
    }
    *program_drive = map.free_letter_for_programs();
    if (*program_drive == 0) {
        *error = "no drive letter is left for the program folder";
        return false;
    }
    if (!existing_folder(program_home, "program folder", &folder, error)) return false;
    // The letter is known to be free here, but the add can still fail: C: and the extra drives may
    // have filled the table, or the path may be too long.
    if (!map.add(*program_drive, folder, false, error)) return false;
    config->program_dir.assign(folder);
    // The programs start from their own folder, as after every return to the main menu.
    config->current_drive = *program_drive;
    return true;
}

// Any name other than off and visual, the empty one included, gives the audible bell.
platform::BellMode bell_mode(const std::string& name) {
    if (name == "off") return platform::BellMode::off;
    if (name == "visual") return platform::BellMode::visual;
    return platform::BellMode::bell;
}

bool printer_target(const std::string& given, FixedString<512>* field, std::string* error) {
    // "|command args" is run by the printer device with an argument vector, never by a shell.
    if (!given.empty() && given.front() == '|') {
        if (given.size() >= field->capacity()) {
            *error = "--printer: the command is too long";
            return false;
        }
        // The command is stored with its leading bar and is not made absolute, unlike a file name.
        field->assign(given);
        return true;
    }
    return host_file(given, "--printer", field, error);
}

}  // namespace

bool setup_platform(const Options& options, const std::string& program_home,
                    platform::PlatformConfig* config, char* program_drive, std::string* error) {
    if (!map_drives(options, program_home, config, program_drive, error)) return false;
    config->headless = options.headless ? 1 : 0;
    config->monochrome = options.monochrome ? 1 : 0;
    config->bell = bell_mode(options.bell);
    config->printer_utf8 = options.printer_utf8 ? 1 : 0;
    // The checks run left to right and stop at the first failure, so the reason names that option
    // and the fields after it stay unset.
    if (!host_file(options.key_script, "--keys", &config->key_script, error) ||
        !host_file(options.screen_dump, "--screen", &config->screen_dump, error) ||
        !host_file(options.sound_log, "--sounds", &config->sound_log, error) ||
        !printer_target(options.printer, &config->printer_target, error)) {
        return false;
    }
    if (options.fixed_time_set) {
        config->fixed_time_set = 1;
        config->fixed_time = options.fixed_time;
        // The fixed clock runs on from the moment the session starts.
        config->fixed_time_origin = static_cast<std::int64_t>(std::time(nullptr));
    }
    return true;
}

}  // namespace qb::launcher

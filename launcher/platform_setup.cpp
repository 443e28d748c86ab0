/*
 * Translates parsed options into the shared PlatformConfig. The drive map is built first, with the
 * data folder, the extra drives and then the program folder on a letter still free; the console,
 * file, clock and printer settings follow. Host paths are made absolute, and one too long for its
 * fixed-size field is refused, not cut short. A failure returns at once with a reason and leaves
 * the configuration partly filled, so the caller must not go on with it.
 */
#include "launcher/platform_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/platform_config.h"

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;
using platform::DriveMapping;
using platform::PlatformConfig;

// canonical needs an existing path and resolves links and "..", so the map holds the real
// location. *real is not written on failure.
bool real_folder(const std::string& folder, std::string* real, std::string* error) {
    std::error_code failure;
    fs::path path = fs::canonical(folder, failure);
    if (failure || !fs::is_directory(path, failure)) {
        *error = "not a folder: " + folder;
        return false;
    }
    *real = path.string();
    return true;
}

// One pass both looks for a duplicate and finds a free slot. This works because slots are filled
// from the front and letter 0 marks a free one: by the time the first free slot is reached, the
// drives mapped so far have been compared.
bool add_drive(char letter, const std::string& folder, bool read_only, PlatformConfig* config,
               std::string* error) {
    for (DriveMapping& drive : config->drives) {
        if (drive.letter == letter) {
            *error = std::string("drive ") + letter + ": is mapped twice";
            return false;
        }
        if (drive.letter != 0) continue;
        std::string root;
        if (!real_folder(folder, &root, error)) return false;
        // Tested before the slot is touched, so a refused folder leaves it free.
        if (root.size() > drive.host_root.capacity()) {
            *error = "folder name too long: " + folder;
            return false;
        }
        drive.letter = letter;
        drive.read_only = read_only ? 1 : 0;
        drive.host_root.assign(root);
        // An empty current directory starts the drive at its root.
        drive.current_dir.clear();
        return true;
    }
    *error = "too many drives (at most " + std::to_string(platform::kMaxDrives) + ")";
    return false;
}

bool drive_used(const PlatformConfig& config, char letter) {
    for (const DriveMapping& drive : config.drives) {
        if (drive.letter == letter) return true;
    }
    return false;
}

// An empty path stays empty, so an option that was not given does not turn into the current
// folder. The length is tested on the absolute form, since that is what is stored.
bool set_path(const std::string& path, FixedString<512>* field, std::string* error) {
    std::string absolute = path.empty() ? path : absolute_host_path(path);
    if (absolute.size() > field->capacity()) {
        *error = "file name too long: " + path;
        return false;
    }
    field->assign(absolute);
    return true;
}

// Opens the file for real and closes it again at once; nothing is read.
bool check_readable(const std::string& path, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot read the key script " + path;
        return false;
    }
    close(fd);
    return true;
}

// The print command of a terminal session when none is given: CUPS' lp where it is installed.
// Headless sessions never print to a real printer unless told to.
std::string default_printer(const Options& options) {
    if (options.headless) return {};
    const char* path = std::getenv("PATH");
    // Without PATH two usual folders are searched. "/usr/bin:/bin" tries "/usr/bin/lp", then moves
    // start to 9 and tries "/bin/lp"; start becomes 14, past the size of 13, and the loop ends.
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/lp";
        // An empty PATH entry has end equal to start and is skipped; otherwise "/lp" in the root
        // folder would be tried. The result names the command, not the path where it was found.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return "|lp";
        start = end + 1;
    }
    return {};
}

bool map_drives(const Options& options, const std::string& home, std::string* program_drive,
                PlatformConfig* config, std::string* error) {
    std::string data =
        options.data_folder.empty() ? fs::current_path().string() : options.data_folder;
    if (!add_drive('C', data, false, config, error)) return false;
    for (const ExtraDrive& drive : options.drives) {
        // Tested here to give a more helpful reason than the "mapped twice" that add_drive would
        // report, as C: is already in the map. The parser stores capitals, so 'C' is the one form
        // to compare.
        if (drive.letter == 'C') {
            *error = "drive C: is the data folder: give it with --data";
            return false;
        }
        if (!add_drive(drive.letter, drive.folder, drive.read_only, config, error)) return false;
    }
    // The program drive comes after the extra drives so that the user's letters win. With P and Q
    // taken it becomes R:; with P to Z all taken the setup fails.
    char letter = 'P';
    while (letter <= 'Z' && drive_used(*config, letter)) ++letter;
    if (letter > 'Z') {
        *error = "no free drive letter for the program folder";
        return false;
    }
    *program_drive = std::string(1, letter) + ":";
    return add_drive(letter, home, false, config, error);
}

}  // namespace

// Joins the path to the current folder without checking that it exists or resolving "..": from
// /a/b, "../x" becomes "/a/b/../x".
std::string absolute_host_path(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    return (fs::current_path() / path).string();
}

bool setup_platform(const Options& options, const std::string& home, std::string* program_drive,
                    std::string* error) {
    PlatformConfig& config = platform::platform_config();
    if (!map_drives(options, home, program_drive, &config, error)) return false;
    config.current_drive = 'C';
    config.headless = options.headless ? 1 : 0;
    config.monochrome = options.monochrome ? 1 : 0;
    // Any value other than "off" or "visual" falls to the audible bell, which includes the
    // default.
    config.bell = options.bell == "off"      ? platform::BellMode::off
                  : options.bell == "visual" ? platform::BellMode::visual
                                             : platform::BellMode::bell;
    if (!options.key_script.empty() && !check_readable(options.key_script, error)) return false;
    if (!set_path(options.key_script, &config.key_script, error) ||
        !set_path(options.screen_dump, &config.screen_dump, error) ||
        !set_path(options.sound_log, &config.sound_log, error) ||
        !set_path(home, &config.program_dir, error)) {
        return false;
    }
    config.fixed_time_set = options.fixed_time_set ? 1 : 0;
    config.fixed_time = options.fixed_time;
    config.fixed_time_origin = 0;  // frozen: see platform/clock.cpp
    // An explicit empty target stays empty and turns the default search off.
    std::string printer = options.printer_set ? options.printer : default_printer(options);
    // A leading '|' marks a command, which must stay as typed. A file name is made absolute:
    // "out.txt" given in /data becomes "/data/out.txt".
    if (!printer.empty() && printer.front() != '|') printer = absolute_host_path(printer);
    if (printer.size() > config.printer_target.capacity()) {
        *error = "printer target too long";
        return false;
    }
    config.printer_target.assign(printer);
    return true;
}

}  // namespace qb::launcher

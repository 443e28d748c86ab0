// Program files on the drive map of the platform configuration.  A DOS name is looked up one
// component at a time, case-insensitively, below the drive's host folder; ".." never leaves the
// drive's root.
#include "framework/program_files.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "framework/error_report.h"
#include "framework/handover.h"
#include "framework/session_record.h"
#include "platform/platform_config.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

platform::DriveMapping* find_drive(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (platform::DriveMapping& drive : platform::platform_config().drives) {
        if (drive.letter == letter) return &drive;
    }
    return nullptr;
}

bool is_name_character(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || u >= 128) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// An 8.3 name: up to 8 name characters, optionally a dot and up to 3 more.
bool is_dos_name(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    for (char c : base) {
        if (!is_name_character(c)) return false;
    }
    for (char c : extension) {
        if (!is_name_character(c)) return false;
    }
    return true;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (std::toupper(static_cast<unsigned char>(a[k])) !=
            std::toupper(static_cast<unsigned char>(b[k]))) {
            return false;
        }
    }
    return true;
}

// The entry of `folder` whose name matches `name` in any case.
std::optional<fs::path> find_entry(const fs::path& folder, std::string_view name) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (same_name(entry.path().filename().string(), name)) return entry.path();
    }
    return std::nullopt;
}

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// DOS form of a directory below the root ("QB\SUB\"), after applying `path` to `current`.
// Returns 76 when a component is missing or not a folder, 52 for a name that is not a DOS name.
int walk_directory(const platform::DriveMapping& drive, std::string_view path,
                   std::vector<std::string>* folders) {
    if (!path.empty() && path[0] == '\\') {
        folders->clear();
        path.remove_prefix(1);
    }
    for (const std::string& part : split_components(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!folders->empty()) folders->pop_back();
            continue;
        }
        if (!is_dos_name(part)) return kErrorBadFileName;
        fs::path here = drive.host_root.str();
        for (const std::string& folder : *folders) here /= folder;
        std::optional<fs::path> found = find_entry(here, part);
        std::error_code error;
        if (!found || !fs::is_directory(*found, error)) return kErrorPathNotFound;
        folders->push_back(found->filename().string());
    }
    return 0;
}

std::vector<std::string> current_folders(const platform::DriveMapping& drive) {
    return split_components(drive.current_dir.view());
}

std::string dos_form(const std::vector<std::string>& folders) {
    std::string form;
    for (const std::string& folder : folders) form += folder + "\\";
    return form;
}

// Splits "X:rest" into the drive (the current drive when none is given) and the rest.
platform::DriveMapping* drive_of(std::string_view* path) {
    char letter = platform::platform_config().current_drive;
    if (path->size() >= 2 && (*path)[1] == ':') {
        letter = (*path)[0];
        path->remove_prefix(2);
    }
    return find_drive(letter);
}

}  // namespace

int resolve_program_file(std::string_view dos_name, std::string* host_path) {
    std::string_view rest = dos_name;
    platform::DriveMapping* drive = drive_of(&rest);
    if (drive == nullptr) return kErrorDiskNotReady;
    std::size_t last = rest.rfind('\\');
    std::string_view folder = last == std::string_view::npos ? "" : rest.substr(0, last + 1);
    std::string_view name = last == std::string_view::npos ? rest : rest.substr(last + 1);
    if (!is_dos_name(name)) return kErrorBadFileName;
    std::vector<std::string> folders = current_folders(*drive);
    if (int error = walk_directory(*drive, folder, &folders); error != 0) {
        return error == kErrorPathNotFound ? kErrorFileNotFound : error;
    }
    fs::path here = drive->host_root.str();
    for (const std::string& part : folders) here /= part;
    std::optional<fs::path> found = find_entry(here, name);
    std::error_code error;
    if (!found || !fs::is_regular_file(*found, error)) return kErrorFileNotFound;
    *host_path = found->string();
    return 0;
}

int change_dos_directory(std::string_view dos_path) {
    platform::DriveMapping* drive = drive_of(&dos_path);
    if (drive == nullptr) return kErrorDiskNotReady;
    std::vector<std::string> folders = current_folders(*drive);
    if (int error = walk_directory(*drive, dos_path, &folders); error != 0) return error;
    drive->current_dir = dos_form(folders);
    return 0;
}

int dos_current_directory(char drive_letter, std::string* directory) {
    if (drive_letter == 0) drive_letter = platform::platform_config().current_drive;
    const platform::DriveMapping* drive = find_drive(drive_letter);
    if (drive == nullptr) return kErrorDiskNotReady;
    *directory = drive->current_dir.str();
    return 0;
}

int make_program_directory_current() {
    const SessionRecord& record = session();
    std::string_view drive_text = record.program_drive.view();
    platform::DriveMapping* drive = drive_text.empty()
                                        ? find_drive(platform::platform_config().current_drive)
                                        : find_drive(drive_text[0]);
    if (drive == nullptr) return kErrorDiskNotReady;
    // The program directory is taken from the drive's root, so that making it current twice
    // does not descend twice.
    std::vector<std::string> folders;
    if (int error = walk_directory(*drive, record.program_dir.view(), &folders); error != 0) {
        return error;
    }
    drive->current_dir = dos_form(folders);
    platform::platform_config().current_drive = drive->letter;
    return 0;
}

}  // namespace qb

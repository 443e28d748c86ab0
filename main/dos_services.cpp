/*
 * Turns DOS paths into host paths through the drive map and carries out file work on the result.
 * walk() resolves the drive and the folders, which must exist; find_entry() or leaf_path() then
 * settles the file. The drive map, with the current drive and each drive's current directory, is
 * shared state, so change_directory() alters how later relative paths resolve. open_data_folder()
 * hands out a HostFolder that keeps its resolved folder and does not consult the map again.
 */
#include "main/dos_services.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "main/dos_pattern.h"
#include "platform/platform_config.h"

namespace qb::qxmain {
namespace {

namespace fs = std::filesystem;
using platform::DriveMapping;

constexpr int kErrorDriveMissing = 71;

char upper_char(char c) {
    // toupper is undefined for negative values, which a plain char above 127 can be.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper_char(c);
    return out;
}

// A letter of 0 marks an unused slot. Only the asked letter is raised to upper case, so the map
// must hold upper-case letters. The pointer leads into the shared map, and writes through it last.
DriveMapping* find_drive(char letter) {
    for (DriveMapping& drive : platform::platform_config().drives) {
        if (drive.letter != 0 && drive.letter == upper_char(letter)) return &drive;
    }
    return nullptr;
}

// Empty components are dropped, so "\DATA\\X\" gives DATA and X.
std::vector<std::string> components(std::string_view path) {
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

// A name the host could read as more than one entry of `folder` is no DOS name.
bool is_single_component(std::string_view name) {
    // The explicit length 3 makes the NUL part of the set; without it the literal would end before
    // the NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/:\0", 3)) == std::string_view::npos;
}

// Finds a name in any case and returns it in the host's spelling. If several entries differ only
// in case, the upper-case one wins, otherwise the first one listed. A folder that cannot be opened
// for listing counts as having no match.
std::optional<fs::path> find_entry(const fs::path& folder, std::string_view name) {
    if (!is_single_component(name)) return std::nullopt;
    std::error_code error;
    // Files this system writes have upper-case names: try that spelling before listing.
    fs::path direct = folder / upper(name);
    if (fs::exists(direct, error)) return direct;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (upper(entry.path().filename().string()) == upper(name)) return entry.path();
    }
    return std::nullopt;
}

// A DOS path split into its drive and the folders below the root it names.
struct Walk {
    // Null only together with an error; the other fields are complete only when `error` is 0.
    DriveMapping* drive = nullptr;
    std::vector<std::string> folders;  // host spelling
    std::string leaf;                  // last component when a file is named
    int error = 0;
};

fs::path folder_path(const Walk& walk) {
    fs::path here = walk.drive->host_root.str();
    for (const std::string& folder : walk.folders) here /= folder;
    return here;
}

// Walks `path` from the drive's current directory (or root); with `has_leaf` the last component
// is kept apart as a file name.
Walk walk(std::string_view path, bool has_leaf) {
    Walk w;
    char letter = platform::platform_config().current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        letter = path[0];
        path.remove_prefix(2);
    }
    w.drive = find_drive(letter);
    if (w.drive == nullptr) {
        w.error = kErrorDriveMissing;
        return w;
    }
    bool absolute = !path.empty() && path[0] == '\\';
    std::vector<std::string> parts = components(absolute ? "" : w.drive->current_dir.view());
    std::vector<std::string> asked = components(path);
    if (has_leaf && !asked.empty()) {
        w.leaf = asked.back();
        asked.pop_back();
        // Stops a path that ends in "." or "..", which would name a folder rather than a file.
        if (!is_single_component(w.leaf)) {
            w.error = kErrorBadName;
            return w;
        }
    }
    // The current directory goes in front, so a leading ".." in the asked path climbs out of it.
    parts.insert(parts.end(), asked.begin(), asked.end());
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to pop, so "C:\..\DATA" resolves to DATA. A folder
            // before ".." is still looked up first and must exist.
            if (!w.folders.empty()) w.folders.pop_back();
            continue;
        }
        std::optional<fs::path> found = find_entry(folder_path(w), part);
        std::error_code error;
        if (!found || !fs::is_directory(*found, error)) {
            w.error = kErrorPathNotFound;
            return w;
        }
        w.folders.push_back(found->filename().string());
    }
    return w;
}

// An existing file keeps its host spelling, so writing to it does not create a second file that
// differs only in case.
fs::path leaf_path(const Walk& w) {
    fs::path folder = folder_path(w);
    std::optional<fs::path> found = find_entry(folder, w.leaf);
    return found ? *found : folder / upper(w.leaf);
}

// One resolved host folder. When it is not reachable, listings are empty and lookups find nothing.
class HostFolder : public DataFolder {
  public:
    HostFolder(fs::path folder, bool read_only, bool reachable)
        : folder_(std::move(folder)), read_only_(read_only), reachable_(reachable) {}

    std::vector<std::string> find(std::string_view pattern, std::size_t limit) override {
        std::vector<std::string> names;
        if (!reachable_) return names;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
            std::string name = upper(entry.path().filename().string());
            // Both sides are upper case, as the matcher requires; folders are left out even when
            // their names match.
            if (entry.is_regular_file(error) && dos_pattern_matches(upper(pattern), name)) {
                names.push_back(name);
            }
        }
        // The host lists in no fixed order; name order keeps every listing the same.
        std::sort(names.begin(), names.end());
        // Cut after sorting, so the limit keeps the first names in order and not whichever the
        // host listed first.
        if (names.size() > limit) names.resize(limit);
        return names;
    }
    int remove(std::string_view file_name) override {
        std::optional<fs::path> found = entry(file_name);
        // Checked before write protection, so a missing file on a read-only drive is reported as
        // not found.
        if (!found) return kErrorFileNotFound;
        if (read_only_) return kErrorWriteProtected;
        std::error_code error;
        return fs::remove(*found, error) ? 0 : kErrorPath;
    }
    int rename(std::string_view from, std::string_view to) override {
        // The backslash is tested here because is_single_component() lets it through.
        if (to.find_first_of("\\/:") != std::string_view::npos || !is_single_component(to)) {
            return kErrorBadName;
        }
        std::optional<fs::path> source = entry(from);
        if (!source) return kErrorFileNotFound;
        // The host's rename would replace an existing target, so this test must come first. It
        // ignores case, so renaming x.dbf to X.DBF is also refused.
        if (entry(to)) return kErrorFileExists;
        if (read_only_) return kErrorWriteProtected;
        std::error_code error;
        fs::rename(*source, folder_ / upper(to), error);
        return error ? kErrorPath : 0;
    }
    bool exists(std::string_view file_name) override { return entry(file_name).has_value(); }
    int read_head(std::string_view file_name, std::size_t bytes, std::string* out) override {
        std::optional<fs::path> found = entry(file_name);
        if (!found) return kErrorFileNotFound;
        std::ifstream in(*found, std::ios::binary);
        if (!in) return kErrorPath;
        out->assign(bytes, '\0');
        in.read(out->data(), static_cast<std::streamsize>(bytes));
        // A file shorter than asked for yields just its own bytes: 10 bytes when 32 were
        // requested. On an error return `out` is left as it was.
        out->resize(static_cast<std::size_t>(in.gcount()));
        return 0;
    }

  private:
    std::optional<fs::path> entry(std::string_view name) const {
        if (!reachable_ || name.find_first_of("\\/:") != std::string_view::npos) {
            return std::nullopt;
        }
        return find_entry(folder_, name);
    }

    fs::path folder_;
    bool read_only_;
    bool reachable_;
};

}  // namespace

std::string host_path_of(std::string_view dos_path) {
    Walk w = walk(dos_path, true);
    if (w.error != 0 || w.leaf.empty()) return {};
    return leaf_path(w).string();
}

// Nothing changes unless the whole path resolves. Success also makes this drive the current one.
int DriveMapDos::change_directory(std::string_view drive, std::string_view path) {
    std::string dos = std::string(drive) + std::string(path);
    Walk w = walk(dos, false);
    if (w.error != 0) return w.error;
    std::string current;
    // Stored in upper case with a backslash after each folder, as in DATA\WORK\; the root is the
    // empty string. walk() finds the host spelling again on the next use.
    for (const std::string& folder : w.folders) current += upper(folder) + "\\";
    w.drive->current_dir = current;
    platform::platform_config().current_drive = w.drive->letter;
    return 0;
}

int DriveMapDos::current_directory_of(char drive_letter, std::string* directory) {
    DriveMapping* drive = find_drive(drive_letter);
    if (drive == nullptr) return kErrorDriveMissing;
    *directory = drive->current_dir.str();
    return 0;
}

int DriveMapDos::probe_file(std::string_view dos_path) {
    Walk w = walk(dos_path, true);
    if (w.error != 0) return w.error;
    std::optional<fs::path> found = find_entry(folder_path(w), w.leaf);
    if (!found) return kErrorFileNotFound;
    // Existing is not enough: the file must also open for reading.
    std::ifstream in(*found, std::ios::binary);
    return in ? 0 : kErrorPath;
}

// A file that already has this name is emptied and deleted, so the path must name a scratch file.
int DriveMapDos::create_and_delete(std::string_view dos_path) {
    Walk w = walk(dos_path, true);
    if (w.error != 0) return w.error;
    if (w.drive->read_only != 0) return kErrorWriteProtected;
    fs::path file = leaf_path(w);
    {
        // The inner block closes the stream before the file is removed.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out) return kErrorPath;
    }
    std::error_code error;
    fs::remove(file, error);
    return 0;
}

// Replaces the whole content of an existing file; a write that fails midway can leave a partial
// one.
int DriveMapDos::write_file(std::string_view dos_path, std::string_view bytes) {
    Walk w = walk(dos_path, true);
    if (w.error != 0) return w.error;
    if (w.drive->read_only != 0) return kErrorWriteProtected;
    std::ofstream out(leaf_path(w), std::ios::binary | std::ios::trunc);
    if (!out) return kErrorPath;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Forces buffered bytes out now, so a failed write shows in the stream state instead of being
    // lost in the destructor.
    out.flush();
    return out ? 0 : kErrorDiskFull;
}

std::unique_ptr<DataFolder> DriveMapDos::open_data_folder(std::string_view drive,
                                                          std::string_view directory) {
    Walk w = walk(std::string(drive) + std::string(directory), false);
    // The result is never null: a path that does not resolve gives an unreachable folder.
    if (w.error != 0) return std::make_unique<HostFolder>(fs::path(), true, false);
    return std::make_unique<HostFolder>(folder_path(w), w.drive->read_only != 0, true);
}

}  // namespace qb::qxmain

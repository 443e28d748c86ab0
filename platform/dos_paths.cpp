// DOS path resolution over the drive map, and the current drive and directories.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_path_parts.h"
#include "records/cp437_text.h"

namespace qb::platform {
namespace detail {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Cuts at each separator and keeps empty pieces: "DATA\" gives "DATA" and "", and empty text gives
// one empty piece. Running to i == size() is what pushes the last piece. The views point into
// `text`, which must outlive them.
std::vector<std::string_view> split_components(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_separator(text[i])) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool has_control_or_high_bytes(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 32 || c >= 127) return true;
    }
    return false;
}

// Applies one piece to the components gathered so far. ".." is thus resolved on the text alone,
// before the host is looked at: after QB and DATA it leaves QB. An empty piece from a doubled
// separator fails is_dos_name and gives 52.
int apply_component(std::string_view part, bool is_last, bool wildcard_last,
                    std::vector<std::string>* components) {
    if (part == ".") return kDosOk;
    if (part == "..") {
        // Going above the root would leave the drive's folder: DOS refuses it too.
        if (components->empty()) return kDosPathNotFound;
        components->pop_back();
        return kDosOk;
    }
    // "PEOPLE." is DOS for "PEOPLE": a dot with nothing after it names no extension.
    if (part.size() > 1 && part.back() == '.' && part.find('.') == part.size() - 1) {
        // The dot must also be the first one: "A.B." keeps its last dot and is refused below.
        part.remove_suffix(1);
    }
    if (!is_dos_name(part, is_last && wildcard_last)) return kDosBadName;
    components->push_back(dos_upper(part));
    return kDosOk;
}

std::string real_path(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string parent_of(const std::string& host) {
    std::size_t slash = host.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : host.substr(0, slash);
}

}  // namespace

// Returns a pointer into the live configuration, so a change made through it lasts;
// dos_change_directory stores the directory that way. A letter whose host root is empty counts as
// not mapped.
DriveMapping* find_drive(char letter) {
    letter = upper(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    for (DriveMapping& drive : platform_config().drives) {
        if (drive.letter == letter && !drive.host_root.empty()) return &drive;
    }
    return nullptr;
}

// Builds the component list from the drive's root: first that drive's current directory, unless
// the text starts with a separator, then the given pieces. With "QB\" current on C, "C:DATA" gives
// QB and DATA, while "C:\DATA" gives DATA. Success also means that the drive is mapped, which is
// why callers dereference find_drive without a test.
int parse_dos_path(std::string_view text, bool wildcard_last, DosPath* path) {
    if (text.empty() || has_control_or_high_bytes(text)) return kDosBadName;
    path->drive = dos_current_drive();
    if (text.size() >= 2 && text[1] == ':') {
        path->drive = dos_upper(text.substr(0, 1))[0];
        text.remove_prefix(2);
    }
    DriveMapping* drive = find_drive(path->drive);
    if (drive == nullptr) return kDosDiskNotReady;
    path->components.clear();
    if (!text.empty() && is_separator(text.front())) {
        text.remove_prefix(1);
    } else {
        for (std::string_view part : split_components(drive->current_dir.view())) {
            // The stored directory ends in a backslash, so its last piece is empty and must not
            // become a component.
            if (!part.empty()) path->components.emplace_back(part);
        }
    }
    // Noted before the empty last piece is dropped; afterwards "DATA\" and "DATA" look the same.
    path->names_folder = text.empty() || is_separator(text.back());
    if (text.empty()) return kDosOk;
    std::vector<std::string_view> parts = split_components(text);
    if (parts.back().empty()) parts.pop_back();  // "DATA\" names the folder DATA
    for (std::size_t i = 0; i < parts.size(); ++i) {
        int error =
            apply_component(parts[i], i + 1 == parts.size(), wildcard_last, &path->components);
        if (error != kDosOk) return error;
    }
    return kDosOk;
}

std::string find_host_entry(const std::string& folder, const std::string& name) {
    struct stat info {};
    // The exact upper-case name is tried first. That saves reading the folder and lets "NOTES.TXT"
    // win over "notes.txt" when both exist. With lstat, a link to nothing counts as an entry too.
    if (lstat((folder + "/" + name).c_str(), &info) == 0) return name;
    DirHandle dir(opendir(folder.c_str()));
    if (!dir) return {};
    while (dirent* entry = readdir(dir.get())) {
        std::string_view host_name = entry->d_name;
        if (is_dos_name(host_name) && dos_upper(host_name) == name) return std::string(host_name);
    }
    return {};
}

int walk_host_path(const DriveMapping& drive, const std::vector<std::string>& components,
                   bool for_create, std::string* host, bool* exists) {
    // Each step goes on from the spelling found on the host: DATA and NEW.TXT under /srv/c, where
    // the folder is "data", give "/srv/c/data/NEW.TXT". No components give the root itself. Links
    // are not checked against the root here, so callers follow up with inside_drive.
    std::string current = drive.host_root.str();
    *exists = true;
    for (std::size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        std::string found = find_host_entry(current, components[i]);
        if (found.empty()) {
            if (!last) return kDosPathNotFound;
            if (!for_create) return kDosFileNotFound;
            *exists = false;
            found = components[i];
        }
        current += "/" + found;
        struct stat info {};
        // stat follows links, so a link to a folder may stand on the way. The last component is
        // left untested, for callers to judge.
        if (!last && (stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            return kDosPathNotFound;
        }
    }
    *host = current;
    return kDosOk;
}

// The old rule, through the resolved paths: used where the quick answer is not certain.
bool inside_by_real_paths(const std::string& root_path, const std::string& host) {
    std::string root = real_path(root_path);
    std::string target = real_path(host);
    if (target.empty()) {
        // A link whose target is missing would let a create land wherever it points.
        struct stat info {};
        if (lstat(host.c_str(), &info) == 0) return false;
        // For a file yet to be created, its folder decides.
        target = real_path(parent_of(host));
    }
    if (root.empty() || target.empty()) return false;
    if (target == root) return true;
    // A slash must follow the prefix: with root "/srv/c", the path "/srv/cd/X" begins alike but
    // has 'd' at index 6 and is refused. A root of "/" already ends in its slash.
    return target.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || target[root.size()] == '/');
}

namespace {

// The drive roots, each opened once: a path inside a root is then checked in one call, with the
// kernel refusing every way out of it (.., absolute links, links that climb).
struct OpenRoot {
    std::string path;
    int descriptor = -1;
    // Device and inode identify the folder itself, so another folder under the same path is
    // noticed.
    dev_t device = 0;
    ino_t inode = 0;
};

// Gives the cached descriptor of a root, opening it on first use; it stays open while the root's
// identity is unchanged. -1 means no quick answer, and inside_drive then turns to the resolved
// paths.
int root_descriptor(const std::string& root_path) {
    static std::vector<OpenRoot> roots;
    struct stat now {};
    if (stat(root_path.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) return -1;
    for (OpenRoot& root : roots) {
        if (root.path != root_path) continue;
        // The folder the name leads to now: a root replaced meanwhile is opened afresh.
        if (root.device == now.st_dev && root.inode == now.st_ino) return root.descriptor;
        close(root.descriptor);
        root.descriptor = -1;
    }
    int descriptor = open(root_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat opened {};
    // The name may change between stat and open, so the descriptor is kept only when both saw the
    // same folder.
    if (fstat(descriptor, &opened) != 0 || opened.st_dev != now.st_dev ||
        opened.st_ino != now.st_ino) {
        close(descriptor);
        return -1;
    }
    for (OpenRoot& root : roots) {
        if (root.path == root_path) {
            root = {root_path, descriptor, opened.st_dev, opened.st_ino};
            return descriptor;
        }
    }
    roots.push_back({root_path, descriptor, opened.st_dev, opened.st_ino});
    return descriptor;
}

// `unsure` is no refusal: it covers failures other than ENOENT and leaves the decision to the
// resolved paths.
enum class Beneath { yes, missing, unsure };

Beneath resolves_beneath(int root, const std::string& relative) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // The open serves only to learn whether the path resolves under the root. An empty path means
    // the root and is passed as ".", because openat2 answers an empty name with ENOENT, which
    // would read as `missing`.
    long descriptor =
        syscall(SYS_openat2, root, relative.empty() ? "." : relative.c_str(), &how, sizeof how);
    if (descriptor >= 0) {
        close(static_cast<int>(descriptor));
        return Beneath::yes;
    }
    return errno == ENOENT ? Beneath::missing : Beneath::unsure;
}

}  // namespace

bool inside_drive(const DriveMapping& drive, const std::string& host) {
    const std::string root_path = drive.host_root.str();
    // Paths built from the drive's root: a quick check of the rest, answered by the kernel.
    // Where it cannot say yes (a link out of the root and back in, an old kernel), the resolved
    // paths decide as before.
    // The root itself (a return to the drive's top folder, a listing of it) is inside when it is
    // a folder now.
    if (host == root_path) {
        struct stat info {};
        if (stat(root_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    }
    const bool under_root = host.size() > root_path.size() &&
                            host.compare(0, root_path.size(), root_path) == 0 &&
                            host[root_path.size()] == '/';
    int root = under_root ? root_descriptor(root_path) : -1;
    if (root >= 0) {
        std::string relative = host.substr(root_path.size() + 1);
        Beneath target = resolves_beneath(root, relative);
        if (target == Beneath::yes) return true;
        if (target == Beneath::missing) {
            struct stat info {};
            if (lstat(host.c_str(), &info) == 0) return false;  // a link to nothing
            // For a new file its folder is checked instead: "DATA/NEW.TXT" asks about "DATA", and
            // "NEW.TXT" about the root.
            std::size_t slash = relative.find_last_of('/');
            std::string parent = slash == std::string::npos ? "" : relative.substr(0, slash);
            if (resolves_beneath(root, parent) == Beneath::yes) return true;
        }
    }
    return inside_by_real_paths(root_path, host);
}

}  // namespace detail

using detail::DosPath;

bool resolve_dos_path(std::string_view dos_name, bool for_create, std::string* host, int* error) {
    DosPath path;
    *error = detail::parse_dos_path(dos_name, false, &path);
    if (*error != kDosOk) return false;
    // Both tests are needed: ".." from "QB\" leaves no components although names_folder is false.
    if (path.components.empty() || path.names_folder) {
        *error = kDosBadName;  // a drive or folder, not a file
        return false;
    }
    const DriveMapping& drive = *detail::find_drive(path.drive);
    bool exists = false;
    *error = detail::walk_host_path(drive, path.components, for_create, host, &exists);
    // The walk sets `host` only on success, so the check waits for that. On 75 `host` stays
    // filled; go by the error, not by the text.
    if (*error == kDosOk && !detail::inside_drive(drive, *host)) *error = kDosAccessError;
    return *error == kDosOk;
}

std::string dos_host_name(std::string_view dos_name) {
    std::string host;
    int error = 0;
    // for_create is on, so a name that does not exist yet still gives a path when its folder does.
    return resolve_dos_path(dos_name, true, &host, &error) ? host : std::string();
}

int resolve_program_file(std::string_view dos_name, std::string* host) {
    DosPath path;
    int error = detail::parse_dos_path(dos_name, false, &path);
    if (error != kDosOk) return error;
    if (path.components.empty() || path.names_folder) return kDosBadName;
    const DriveMapping& drive = *detail::find_drive(path.drive);
    bool exists = false;
    error = detail::walk_host_path(drive, path.components, false, host, &exists);
    if (error != kDosOk) return error;
    // The folder must be inside the drive; the entry itself may be a link to the executable.
    if (!detail::inside_drive(drive, detail::parent_of(*host) + "/.")) return kDosAccessError;
    struct stat info {};
    // stat follows the link, so its target must be a regular file; a link to nothing gives 53.
    if (stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kDosFileNotFound;
    return kDosOk;
}

char dos_current_drive() {
    return platform_config().current_drive;
}

int dos_set_current_drive(char letter) {
    DriveMapping* drive = detail::find_drive(letter);
    if (drive == nullptr) return kDosDiskNotReady;
    platform_config().current_drive = drive->letter;
    return kDosOk;
}

bool dos_drive_mapped(char letter) {
    return detail::find_drive(letter) != nullptr;
}

// An unmapped drive counts as not read-only. resolve_for asks only after the name has resolved,
// when the drive is known to be mapped.
bool dos_drive_read_only(char letter) {
    DriveMapping* drive = detail::find_drive(letter);
    return drive != nullptr && drive->read_only != 0;
}

int dos_current_directory(char drive_letter, std::string* directory) {
    DriveMapping* drive =
        detail::find_drive(drive_letter == 0 ? dos_current_drive() : drive_letter);
    if (drive == nullptr) return kDosDiskNotReady;
    *directory = drive->current_dir.str();
    return kDosOk;
}

// The new directory is stored only after the last check, so a failure leaves the old one in force.
int dos_change_directory(std::string_view dos_path) {
    DosPath path;
    int error = detail::parse_dos_path(dos_path, false, &path);
    if (error != kDosOk) return error;
    DriveMapping& drive = *detail::find_drive(path.drive);
    std::string host;
    bool exists = false;
    error = detail::walk_host_path(drive, path.components, false, &host, &exists);
    if (error == kDosFileNotFound) return kDosPathNotFound;
    if (error != kDosOk) return error;
    struct stat info {};
    if (stat(host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kDosPathNotFound;
    if (!detail::inside_drive(drive, host)) return kDosAccessError;
    std::string directory;
    // Keeps the DOS names, not the host spellings: QB and DATA become "QB\DATA\", and the root
    // becomes "". parse_dos_path splits this form again for relative paths.
    for (const std::string& part : path.components) directory += part + "\\";
    // A path too long for the field is refused whole, since a shortened one would name another
    // folder.
    if (directory.size() > drive.current_dir.capacity()) return kDosPathNotFound;
    drive.current_dir.assign(directory);
    return kDosOk;
}

int dos_make_current(std::string_view drive, std::string_view directory) {
    if (drive.size() != 2 || drive[1] != ':') return kDosBadName;
    int error = dos_set_current_drive(drive[0]);
    if (error != kDosOk) return error;
    // The added backslash makes the directory count from the root: "C:" with "QB\" gives "C:\QB\".
    // The drive has been switched by now and stays so when the directory is refused.
    return dos_change_directory(std::string(drive) + "\\" + std::string(directory));
}

}  // namespace qb::platform

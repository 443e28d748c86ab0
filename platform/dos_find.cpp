// Find first / next: the matching 8.3 names of one folder, read at find_first.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_path_parts.h"

namespace qb::platform {
namespace {

// The entry for one host name of `folder` (a folder inside the drive, open as `dir`), or false
// when it is not to be listed.  A plain entry of a folder inside the drive is inside it; only a
// link needs its target looked at.
bool describe(const DriveMapping& drive, const std::string& folder, int dir, const char* host_name,
              DosDirEntry* entry) {
    struct stat info {};
    if (fstatat(dir, host_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
        std::string host = folder + "/" + host_name;
        if (stat(host.c_str(), &info) != 0) return false;  // dangling link
        if (!detail::inside_drive(drive, host)) return false;
    }
    entry->name = dos_upper(host_name);
    entry->size = info.st_size;
    entry->is_directory = S_ISDIR(info.st_mode);
    entry->modified = local_time_of(info.st_mtime);
    return S_ISDIR(info.st_mode) || S_ISREG(info.st_mode);
}

int list_folder(const DriveMapping& drive, const std::string& folder, const std::string& pattern,
                bool with_directories, std::vector<DosDirEntry>* out) {
    detail::DirHandle dir(opendir(folder.c_str()));
    if (!dir) return dos_error_from_errno(errno, kDosPathNotFound);
    while (dirent* host_entry = readdir(dir.get())) {
        std::string_view name = host_entry->d_name;
        if (!is_dos_name(name) || !dos_name_matches(pattern, name)) continue;
        DosDirEntry entry;
        if (!describe(drive, folder, dirfd(dir.get()), host_entry->d_name, &entry)) continue;
        if (entry.is_directory && !with_directories) continue;
        out->push_back(std::move(entry));
    }
    std::sort(out->begin(), out->end(),
              [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
    // Two host names that differ only in case are one DOS name: list it once.
    out->erase(
        std::unique(out->begin(), out->end(),
                    [](const DosDirEntry& a, const DosDirEntry& b) { return a.name == b.name; }),
        out->end());
    return kDosOk;
}

}  // namespace

int dos_find_first(std::string_view pattern, bool with_directories, DosFindState* state,
                   DosDirEntry* entry) {
    state->matches.clear();
    state->next = 0;
    detail::DosPath path;
    int error = detail::parse_dos_path(pattern, true, &path);
    if (error != kDosOk) return error;
    // "DATA\" and "." name a folder: list it.
    if (path.names_folder || path.components.empty()) path.components.emplace_back("*.*");
    std::string name_pattern = path.components.back();
    path.components.pop_back();
    const DriveMapping& drive = *detail::find_drive(path.drive);
    std::string folder;
    bool exists = false;
    error = detail::walk_host_path(drive, path.components, false, &folder, &exists);
    if (error == kDosFileNotFound) return kDosPathNotFound;
    if (error != kDosOk) return error;
    if (!detail::inside_drive(drive, folder)) return kDosAccessError;
    error = list_folder(drive, folder, name_pattern, with_directories, &state->matches);
    if (error != kDosOk) return error;
    if (state->matches.empty()) return kDosFileNotFound;
    return dos_find_next(state, entry);
}

int dos_find_next(DosFindState* state, DosDirEntry* entry) {
    if (state->next >= state->matches.size()) return kDosNoMoreFiles;
    *entry = state->matches[state->next++];
    return kDosOk;
}

}  // namespace qb::platform

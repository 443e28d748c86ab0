#include "launcher/program_folder.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;

bool is_program_name(const std::string& name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The entries of a folder, read with readdir: the launcher lists two folders at every start, and
// directory_iterator spent some 3 000 instructions an entry building paths.
struct FolderEntry {
    std::string name;
    unsigned char type;  // DT_REG, DT_LNK, ... or DT_UNKNOWN
};

bool list_folder(const std::string& folder, std::vector<FolderEntry>* entries) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries->push_back({std::string(name), entry->d_type});
    }
    return true;
}

// A regular file (a link to one counts) with a program name that we may execute.
bool is_program_file(const std::string& folder, const FolderEntry& entry) {
    if (!is_program_name(entry.name)) return false;
    const std::string path = folder + "/" + entry.name;
    if (entry.type != DT_REG) {
        struct stat info {};
        if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    }
    return access(path.c_str(), X_OK) == 0;
}

// Points home/NAME at `target`: a new link is made beside it and renamed over the old one, so a
// second launcher starting at the same moment never sees the name missing.  One readlink tells
// all three cases apart: a link already right, a file that is not a link (the user's), and
// anything else (missing, or a link elsewhere).
bool refresh_link(const std::string& link, const std::string& target, std::string* error) {
    char text[PATH_MAX];
    const ssize_t size = readlink(link.c_str(), text, sizeof text);
    if (size < 0 && errno == EINVAL) return true;
    if (size >= 0 && std::string_view(text, static_cast<std::size_t>(size)) == target) return true;
    std::error_code failure;
    const std::string fresh = link + ".new" + std::to_string(getpid());
    fs::remove(fresh, failure);
    fs::create_symlink(target, fresh, failure);
    if (!failure) fs::rename(fresh, link, failure);
    if (failure) {
        fs::remove(fresh, failure);
        *error = "cannot link " + link + " to " + target;
        return false;
    }
    return true;
}

// A link of ours (it points into the executables folder) whose program is gone, such as a test
// program an older build put there, is taken away: the folder holds only what a user runs.  The
// links just pointed at a program of the folder (`linked`) are known to be sound.
void remove_stale_links(const std::string& home, const fs::path& executables,
                        const std::vector<std::string>& linked) {
    std::vector<FolderEntry> entries;
    if (!list_folder(home, &entries)) return;
    for (const FolderEntry& entry : entries) {
        const std::string path = home + "/" + entry.name;
        struct stat info {};
        if (entry.type != DT_LNK &&
            (entry.type != DT_UNKNOWN || lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)))
            continue;
        if (std::find(linked.begin(), linked.end(), entry.name) != linked.end()) continue;
        std::error_code failure;
        const fs::path target = fs::read_symlink(path, failure);
        if (failure || target.parent_path() != executables) continue;
        if (!fs::exists(fs::symlink_status(target, failure))) fs::remove(path, failure);
    }
}

}  // namespace

bool default_program_home(std::string* home, std::string* error) {
    // The base directory variables count only when absolute (XDG base directory rules).
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        *home = (fs::path(state) / "quillbase").string();
        return true;
    }
    const char* user_home = std::getenv("HOME");
    if (user_home != nullptr && user_home[0] == '/') {
        *home = (fs::path(user_home) / ".local" / "state" / "quillbase").string();
        return true;
    }
    *error = "no program folder: HOME is not set; give --home DIR";
    return false;
}

bool find_executables(const std::string& given, std::string* folder, std::string* error) {
    std::error_code failure;
    fs::path path = given;
    if (path.empty())
        path = fs::read_symlink("/proc/self/exe", failure).parent_path() / ".." / "programs";
    fs::path found = fs::canonical(path, failure);
    if (failure || !fs::is_directory(found, failure)) {
        *error = "the program files are not in \"" + path.string() + "\" (give --program-dir DIR)";
        return false;
    }
    *folder = found.string();
    return true;
}

bool prepare_program_home(const std::string& home, const std::string& executables,
                          std::string* error) {
    std::error_code failure;
    fs::create_directories(home, failure);
    if (failure || !fs::is_directory(home, failure)) {
        *error = "cannot create the program folder \"" + home + "\"";
        return false;
    }
    std::vector<FolderEntry> entries;
    if (!list_folder(executables, &entries)) {
        *error = "cannot read the program files in \"" + executables + "\"";
        return false;
    }
    std::vector<std::string> linked;
    for (const FolderEntry& entry : entries) {
        if (!is_program_file(executables, entry)) continue;
        if (!refresh_link(home + "/" + entry.name, executables + "/" + entry.name, error))
            return false;
        linked.push_back(entry.name);
    }
    remove_stale_links(home, executables, linked);
    return true;
}

}  // namespace qb::launcher

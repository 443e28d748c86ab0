/*
 * Works out where a user's program folder lives and fills it with links to the built executables.
 * The default functions only work out paths and return an empty string when they find none.
 * prepare_home makes the folder, resolves the executables' folder and hands each qualifying entry
 * to renew_link, stopping at the first failure; links renewed before it stay.
 */
#include "launcher/program_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dos_names.h"

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;

// The name must already be in upper case, so on a case-sensitive host a file with a lower-case
// letter in its name gets no link.
bool is_program_file(const fs::directory_entry& entry) {
    std::string name = entry.path().filename().string();
    std::error_code failure;
    return platform::is_dos_name(name) && platform::dos_upper(name) == name &&
           entry.is_regular_file(failure) && access(entry.path().c_str(), X_OK) == 0;
}

// Puts a link at `link` to `target` atomically: a new link under a temporary name renamed over
// the old one, so a session starting at the same moment never sees the name missing.
bool renew_link(const fs::path& target, const fs::path& link, std::string* error) {
    std::error_code failure;
    // symlink_status looks at the link itself, so a dangling link left by a moved build still
    // counts as a link and is replaced.
    fs::file_status status = fs::symlink_status(link, failure);
    if (fs::exists(status) && !fs::is_symlink(status)) return true;
    fs::path temporary = link;
    // The process id keeps two launchers that start together from sharing a temporary name.
    temporary += ".link-" + std::to_string(getpid());
    fs::remove(temporary, failure);
    fs::create_symlink(target, temporary, failure);
    if (!failure) fs::rename(temporary, link, failure);
    if (failure) {
        fs::remove(temporary, failure);
        *error = "cannot link " + link.string() + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace

std::string default_home() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/quillbase";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/quillbase";
    return {};
}

std::string default_program_folder() {
    std::error_code failure;
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (failure) return {};
    return (self.parent_path() / "programs").string();
}

bool prepare_home(const std::string& home, const std::string& program_folder, std::string* error) {
    std::error_code failure;
    bool created = fs::create_directories(home, failure);
    if (failure || !fs::is_directory(home, failure)) {
        *error = "cannot create the program folder " + home;
        return false;
    }
    // Only a folder made here is made private; a given one keeps the mode its owner chose.
    if (created) fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace, failure);
    // The link targets must be absolute: a relative one would be resolved from the home folder,
    // not from the current directory.
    fs::path programs = fs::canonical(program_folder, failure);
    if (failure) {
        *error = "no program files in " + program_folder;
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(programs, failure)) {
        if (!is_program_file(entry)) continue;
        if (!renew_link(entry.path(), fs::path(home) / entry.path().filename(), error)) {
            return false;
        }
    }
    // A folder that cannot be opened yields an end iterator, so the loop is skipped and the error
    // surfaces here.
    if (failure) {
        *error = "cannot read the program files in " + program_folder;
        return false;
    }
    return true;
}

}  // namespace qb::launcher

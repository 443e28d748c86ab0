/*
 * Hands directory requests to the session's DOS drives and returns their error numbers, after
 * cutting a new path at its first zero character.
 */
#include "ui/directory.h"

#include "platform/dos_files.h"

namespace qb::ui {

int change_directory(std::string_view path) {
    std::size_t end = path.find('\0');
    if (end != std::string_view::npos) path = path.substr(0, end);
    return platform::dos_change_directory(path);
}

int get_current_directory(char drive, std::string* directory) {
    return platform::dos_current_directory(drive, directory);
}

}  // namespace qb::ui

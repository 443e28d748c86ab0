#include "ui/directory.h"

#include "framework/program_files.h"

namespace qb {

int change_directory(std::string_view path) {
    std::size_t end = path.find('\0');
    if (end != std::string_view::npos) path = path.substr(0, end);
    return change_dos_directory(path);
}

int get_current_directory(char drive, std::string* directory) {
    return dos_current_directory(drive, directory);
}

}  // namespace qb

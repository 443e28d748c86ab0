/*
 * Converts a directory between the forms used for storing, changing to and showing it, working on
 * the text alone without looking at the disk.
 */
#include "main/logic/path_form.h"

#include "records/cp437_text.h"

namespace qb::qxmain {

std::string normalise_path(std::string_view typed) {
    std::string path = upper(trimmed_view(typed));
    // Returning here also ensures that front() and back() below have a character to read.
    if (path.empty()) return "\\";
    if (path.front() != '\\') path.insert(path.begin(), '\\');
    if (path.back() != '\\') path.push_back('\\');
    return path;
}

std::string directory_to_enter(std::string_view directory) {
    if (directory.empty()) return {};
    std::string path(directory);
    // The size test spares the root: "\DATA\" becomes "\DATA", while "\" stays as it is.
    if (path.size() > 1 && path.back() == '\\') path.pop_back();
    if (path.front() != '\\') path.insert(path.begin(), '\\');
    return path;
}

std::string shown_location(std::string_view drive, std::string_view directory) {
    // The root loses its backslash too, so drive "C:" with "\" shows as "C:".
    std::string shown = std::string(drive) + std::string(directory);
    while (!shown.empty() && shown.back() == '\\') shown.pop_back();
    return shown;
}

}  // namespace qb::qxmain

#include "main/logic/path_form.h"

namespace qb::qxmain {
namespace {

bool is_blank_or_control(char c) {
    return static_cast<unsigned char>(c) < 33;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank_or_control(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_or_control(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string normalise_path(std::string_view typed) {
    std::string path(trimmed(typed));
    for (char& c : path) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (path.empty()) return "\\";
    if (path.front() != '\\') path.insert(path.begin(), '\\');
    if (path.back() != '\\') path.push_back('\\');
    return path;
}

std::string directory_to_enter(std::string_view directory) {
    if (directory.empty()) return {};
    std::string path(directory);
    if (path.size() > 1 && path.back() == '\\') path.pop_back();
    if (path.front() != '\\') path.insert(path.begin(), '\\');
    return path;
}

std::string shown_location(std::string_view drive, std::string_view directory) {
    std::string shown = std::string(drive) + std::string(directory);
    while (!shown.empty() && shown.back() == '\\') shown.pop_back();
    return shown;
}

}  // namespace qb::qxmain

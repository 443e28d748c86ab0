// What the transfer and copy session tests share: a file the session wrote, and a key-script
// step that writes the screen into the session folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/session_helper.h"

namespace qb::transfer::testing {

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string snap(const qb::testing::Session& s, const std::string& name) {
    return "<snap " + (s.root() / name).string() + ">";
}

}  // namespace qb::transfer::testing

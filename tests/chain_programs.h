// The test chain's programs (QXTEST1..3, tests/chain/chain_step.cpp) for session tests that run
// it: where the build put them, and a program folder in which QXMAIN is the chain's first step.
// The test target defines QB_DEFAULT_PROGRAM_DIR.
#pragma once

#include <cstdlib>
#include <filesystem>

#ifndef QB_DEFAULT_PROGRAM_DIR
#error "QB_DEFAULT_PROGRAM_DIR must name the build's program folder"
#endif

namespace qb::testing {

// The build's program folder, unless the environment names another in QB_PROGRAM_DIR.
inline std::filesystem::path chain_programs() {
    const char* folder = std::getenv("QB_PROGRAM_DIR");
    return folder != nullptr ? std::filesystem::path(folder)
                             : std::filesystem::path(QB_DEFAULT_PROGRAM_DIR);
}

// Makes `folder` (created when missing) a program folder whose QXMAIN is the first step.
inline void link_chain_programs(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(chain_programs() / "QXTEST1", folder / "QXMAIN");
    std::filesystem::create_symlink(chain_programs() / "QXTEST2", folder / "QXTEST2");
    std::filesystem::create_symlink(chain_programs() / "QXTEST3", folder / "QXTEST3");
}

}  // namespace qb::testing

// The test chain's programs (QXTEST1..3, tests/chain/chain_step.cpp) for session tests that run
// it: where the build put them, and a program folder in which QXMAIN is the chain's first step.
// The test target defines QB_CHAIN_PROGRAM_DIR.
#pragma once

#include <filesystem>

#ifndef QB_CHAIN_PROGRAM_DIR
#error "QB_CHAIN_PROGRAM_DIR must name the folder of the test chain's programs"
#endif

namespace qb::testing {

// Where the build put them: a folder of their own, apart from the programs a user runs.
inline std::filesystem::path chain_programs() {
    return QB_CHAIN_PROGRAM_DIR;
}

// Makes `folder` (created when missing) a program folder whose QXMAIN is the first step.
inline void link_chain_programs(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(chain_programs() / "QXTEST1", folder / "QXMAIN");
    std::filesystem::create_symlink(chain_programs() / "QXTEST2", folder / "QXTEST2");
    std::filesystem::create_symlink(chain_programs() / "QXTEST3", folder / "QXTEST3");
}

}  // namespace qb::testing

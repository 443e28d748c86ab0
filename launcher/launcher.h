// The launcher as a whole: from the command line to the end of the chain.
#pragma once

namespace qb::launcher {

// Exit codes of the launcher itself; otherwise it exits with the chain's code.
inline constexpr int kExitUsage = 2;  // bad options, missing folders, a bad key script

int run_launcher(int argc, char** argv);

}  // namespace qb::launcher

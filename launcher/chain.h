// Running the chain of programs: the launcher starts a child process that becomes QXMAIN, and
// every program after it replaces the one before in that same process.  The launcher waits for
// the process to end and tells how it ended.
#pragma once

#include <string>

namespace qb::launcher {

struct ChainEnd {
    int exit_code = 0;     // the code for the launcher's own exit: the chain's, or 128 + signal
    bool crashed = false;  // a signal, or an exit code other than 0 and 3
    std::string program;   // after a crash: the name of the program that ran last
    std::string how;  // "was killed by signal 11 (Segmentation fault)", "ended with exit code 9"
};

// Starts `first_program` (a host path; argv[0] is its file name) in a child process and waits
// for the chain to end.  The machine block's descriptor must be inheritable.  A program that
// cannot be started is told on stderr and ends the chain with code 127.  Returns false with a
// reason when the child is lost.
bool run_chain(const std::string& first_program, ChainEnd* end, std::string* error);

// The one line the launcher prints after a crash.
std::string crash_line(const ChainEnd& end);

}  // namespace qb::launcher

// Stands in for QXVIEW in the program folder of a session test: changes the start mode QXMAIN
// handed over into a replace run (5), as another caller of QXVIEW may hand it, and execs the
// real QXVIEW in the same session.
#include <unistd.h>

#include <string>

#include "platform/machine_block.h"
#include "platform/session.h"

int main(int, char** argv) {
    std::string error;
    if (!qb::platform::attach_machine_block(&error)) return 2;
    qb::platform::session().handover_code = 5;
    argv[0] = const_cast<char*>(QB_QXVIEW_PATH);
    execv(QB_QXVIEW_PATH, argv);
    return 2;
}

// Stands in for QXMAIN in the chain test: takes the machine block over as the next program would
// and writes what it found to the file named by QB_PROBE_OUT.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/machine_block.h"
#include "platform/session.h"

int main() {
    std::string error;
    const char* out = std::getenv("QB_PROBE_OUT");
    if (out == nullptr || !qb::platform::attach_machine_block(&error)) return 2;
    const qb::platform::ScreenMemory& screen = qb::platform::screen_memory();
    auto row = [&](int r) {
        std::string text;
        for (int c = 0; c < 80; ++c)
            text.push_back(static_cast<char>(screen.cells[(r - 1) * 80 + c].character));
        return text;
    };
    std::ofstream report(out);
    report << "handover " << qb::platform::session().handover_code << "\n"
           << row(1) << "\n"
           << row(6) << "\n";
    return report ? 0 : 2;
}

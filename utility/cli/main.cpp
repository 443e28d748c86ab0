// quillbase-tool: the utility modules' work from the command line (see --help).
#include <string>
#include <vector>

#include "utility/cli/tool_commands.h"

int main(int argc, char** argv) {
    return qb::utility::run_tool(std::vector<std::string>(argv, argv + argc));
}

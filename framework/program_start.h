// What every program does first: starts on the platform (machine block, drive map, console) and
// installs the program flow's parts the layers below call back into.
#pragma once

namespace qb::framework {

// Attaches the machine block and sets up the console (platform/console/program_start.h; on
// failure one line on stderr and exit status 2), then makes the main-menu key of every prompt
// return to the main menu.
void start_program(const char* program_name);

}  // namespace qb::framework

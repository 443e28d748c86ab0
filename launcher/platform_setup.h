// Fills the machine block's PlatformConfig from the command line: the drive map, the console
// settings, the clock and the printer target.
#pragma once

#include <string>

#include "launcher/options.h"

namespace qb::launcher {

// REQUIRES: the machine block is created.  `home` is the program folder (an existing host
// directory); it becomes the program drive, whose "X:" form is returned in *program_drive.
bool setup_platform(const Options& options, const std::string& home, std::string* program_drive,
                    std::string* error);

// An absolute form of a host path given on the command line (relative to the current folder).
std::string absolute_host_path(const std::string& path);

}  // namespace qb::launcher

// The drive map and the rest of PlatformConfig, from the command line.
//
//   C:            the data folder (--data DIR, else the folder quillbase was started in)
//   --drive X=DIR further drives; X=DIR:ro makes writes fail with error 70
//   P:            the per-user program folder (QX.CFG and links to the programs); when P is
//                 taken by --drive, the last free letter from Z down
#pragma once

#include <string>

#include "launcher/options.h"
#include "platform/platform_config.h"

namespace qb::launcher {

// Fills `config` (which starts as a fresh PlatformConfig) from the options.  `program_home` is
// the program folder, already created.  Every folder is checked and made absolute.  Returns false
// with a one-line reason: a folder that is not there, a drive given twice, too many drives, a
// path too long for the map.  On success *program_drive is the program folder's letter.
bool setup_platform(const Options& options, const std::string& program_home,
                    platform::PlatformConfig* config, char* program_drive, std::string* error);

}  // namespace qb::launcher

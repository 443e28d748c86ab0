// The launcher's memory of the drive map: which host folder each drive letter was mapped to in the
// last session, so that a start without --data finds the data location QX.CFG names (a drive
// letter and a DOS path) where it was.  QX.CFG keeps its own layout; the map lives beside it in
// the program folder, in a text file of our own:
//
//   QUILLBASE drive map 1
//   C rw /home/ann/accounts
//   D ro /media/floppy
//
// One line per drive: the letter, rw or ro, one blank and the absolute host folder.  The program
// folder's own drive is not listed (it is found again at every start).
#pragma once

#include <string>
#include <vector>

#include "launcher/options.h"
#include "platform/platform_config.h"

namespace qb::launcher {

inline constexpr const char* kDriveMapFile = "QXDRIVES.LST";

// The lines of a drive map file; an empty list for a file that is not ours or is damaged.
std::vector<ExtraDrive> decode_drive_map(std::string_view text);
std::string encode_drive_map(const std::vector<ExtraDrive>& drives);

// Without --data: C: and every further drive of the last session whose folder is still there
// (and whose letter the command line leaves free) are mapped again.  Returns true when C: is the
// folder of the last session; false when there is no map, C: is gone, or --data was given.
bool recall_drives(const std::string& program_home, Options* options);

// Writes the session's drive map (all drives but `program_drive`).  A file of that name that is
// not ours is left alone; a failure to write is not an error (the next start maps C: to the
// folder it is started in).
void remember_drives(const std::string& program_home, const platform::PlatformConfig& config,
                     char program_drive);

}  // namespace qb::launcher

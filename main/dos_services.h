// QXMAIN's DOS services over the session's drive map (platform/platform_config.h): each drive
// letter is a host folder with a current directory kept in the machine block.  A DOS path is
// resolved one component at a time, case-insensitively; ".." never leaves a drive's root; new
// files get upper-case names; a read-only drive refuses writes with error 70.
#pragma once

#include <string>
#include <string_view>

#include "main/system_calls.h"

namespace qb::qxmain {

class DriveMapDos : public DosServices {
  public:
    int change_directory(std::string_view drive, std::string_view path) override;
    int current_directory_of(char drive_letter, std::string* directory) override;
    int probe_file(std::string_view dos_path) override;
    int create_and_delete(std::string_view dos_path) override;
    int write_file(std::string_view dos_path, std::string_view bytes) override;
    std::unique_ptr<DataFolder> open_data_folder(std::string_view drive,
                                                 std::string_view directory) override;
};

// The host path of a DOS file name ("C:\DATA\X.DBF", "C:X.DBF", "X.DBF"): an existing file in
// any case, or the upper-case name in an existing folder.  Empty when the drive is not mapped or
// a folder is missing.
std::string host_path_of(std::string_view dos_path);

}  // namespace qb::qxmain

// QXMAIN's DOS services over the platform's DOS files (platform/dos_files.h): drive letters
// mapped to host folders, current directories kept in the machine block, 8.3 names resolved
// case-insensitively and never outside a drive's folder.
#pragma once

#include <string>
#include <string_view>

#include "main/screens/system_calls.h"

namespace qb::qxmain {

class PlatformDos : public DosServices {
  public:
    int change_directory(std::string_view drive, std::string_view path) override;
    int current_directory_of(char drive_letter, std::string* directory) override;
    int probe_file(std::string_view dos_path) override;
    int create_and_delete(std::string_view dos_path) override;
    std::unique_ptr<DataFolder> open_data_folder(std::string_view drive,
                                                 std::string_view directory) override;
};

}  // namespace qb::qxmain

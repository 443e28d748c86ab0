// The few DOS and file-manager services QXMAIN calls beyond the shared database code: current
// directories, probing a location, the data folder of the whole-database work, QX.CFG, the key
// expression text of an index and the file manager's last steps.  Errors are the system's error
// numbers (0 = done).
//
// The DOS half is an installable set of services: the program installs the real DOS files at
// start, tests install a host folder of their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "main/logic/data_folder.h"

namespace qb::qxmain {

class DosServices {
  public:
    virtual ~DosServices() = default;
    virtual int change_directory(std::string_view drive, std::string_view path) = 0;
    virtual int current_directory_of(char drive_letter, std::string* directory) = 0;
    virtual int probe_file(std::string_view dos_path) = 0;
    virtual int create_and_delete(std::string_view dos_path) = 0;
    virtual std::unique_ptr<DataFolder> open_data_folder(std::string_view drive,
                                                         std::string_view directory) = 0;
};

// Called before the first screen runs; the services must outlive every call.
void install_dos_services(DosServices* services);

// Makes drive + path the current drive and directory ("C:" + "\DATA"); an empty path only
// selects the drive.
int change_directory(std::string_view drive, std::string_view path);
// The current directory of a drive letter, in DOS form without the drive ("DATA\", "" at the
// root).
int current_directory_of(char drive_letter, std::string* directory);
// Opens a file for reading and closes it again.
int probe_file(std::string_view dos_path);
// Creates a file for writing, closes it and deletes it.
int create_and_delete(std::string_view dos_path);
// The data folder at drive + directory (directory empty = the drive's current directory).
std::unique_ptr<DataFolder> open_data_folder(std::string_view drive, std::string_view directory);

// The key expression text of the index on a slot, trailing blanks removed ("" on failure).
std::string index_expression(int slot);
// Closes data files 1 and 2 and memo files 1 and 2 (left by other modules).
void close_secondary_files();
// The file manager's final shutdown.
void shut_down_file_manager();

}  // namespace qb::qxmain

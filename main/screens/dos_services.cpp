/*
 * Carries out DOS requests for the screens and answers in DOS error numbers, where 0 means
 * success. PlatformDos takes drives and full paths. For work inside one location it hands out a
 * DosFolder, which keeps the location string and puts it in front of each file name. Neither holds
 * a file open between calls: a handle that a method opens is closed before that method returns.
 */
#include "main/screens/dos_services.h"

#include "platform/dos_errors.h"
#include "platform/dos_files.h"

namespace qb::qxmain {
namespace {

using namespace qb::platform;

// Closes the handle whatever happened before and keeps the first error: with error 5 the result is
// 5 even if the close fails too, and with 0 the close decides.
int close_after(int error, int handle) {
    int closed = dos_close(handle);
    return error != 0 ? error : closed;
}

// The files of one data location, named drive + directory + file name.
class DosFolder : public DataFolder {
  public:
    // File names are appended with nothing in between, so a location with a directory must already
    // end in its separator.
    explicit DosFolder(std::string location) : location_(std::move(location)) {}

    std::vector<std::string> find(std::string_view pattern, std::size_t limit) override {
        std::vector<std::string> names;
        DosFindState state;
        DosDirEntry entry;
        // Any failure, a disk error as much as "no such file", ends the list quietly.
        int error = dos_find_first(location_ + std::string(pattern), false, &state, &entry);
        while (error == 0 && names.size() < limit) {
            names.push_back(entry.name);
            error = dos_find_next(&state, &entry);
        }
        return names;
    }
    int remove(std::string_view file_name) override { return dos_delete(path_of(file_name)); }
    // Tries the location out with a scratch file. The file is deleted by name while its handle is
    // still open, and a failed delete outranks a failed close.
    int can_change() override {
        std::string scratch;
        int handle = 0;
        if (int error = dos_create_temp(location_, &scratch, &handle); error != 0) return error;
        return close_after(dos_delete(scratch), handle);
    }
    int rename(std::string_view from, std::string_view to) override {
        return dos_rename(path_of(from), path_of(to));
    }
    bool in_use_elsewhere(std::string_view file_name) override {
        return dos_in_use_elsewhere(path_of(file_name));
    }
    bool exists(std::string_view file_name) override {
        int handle = 0;
        if (dos_open(path_of(file_name), DosAccess::read, &handle) != 0) return false;
        dos_close(handle);
        return true;
    }
    int read_head(std::string_view file_name, std::size_t bytes, std::string* out) override {
        int handle = 0;
        if (int error = dos_open(path_of(file_name), DosAccess::read, &handle); error != 0) {
            return error;
        }
        out->assign(bytes, '\0');
        std::size_t got = 0;
        int error = dos_read(handle, out->data(), bytes, &got);
        // A file shorter than the request is no error; the string shrinks to what was read, so
        // callers must check its size.
        out->resize(got);
        return close_after(error, handle);
    }

  private:
    std::string path_of(std::string_view file_name) const {
        return location_ + std::string(file_name);
    }
    std::string location_;
};

}  // namespace

int PlatformDos::change_directory(std::string_view drive, std::string_view path) {
    // Refused here because the next line reads the first character.
    if (drive.empty()) return platform::kDosAccessError;
    if (int error = dos_set_current_drive(drive[0]); error != 0) return error;
    // Without a path the drive keeps the directory it already had.
    if (path.empty()) return 0;
    return dos_change_directory(std::string(drive) + std::string(path));
}

int PlatformDos::current_directory_of(char drive_letter, std::string* directory) {
    return dos_current_directory(drive_letter, directory);
}

int PlatformDos::probe_file(std::string_view dos_path) {
    int handle = 0;
    int error = dos_open(dos_path, DosAccess::read, &handle);
    return error != 0 ? error : dos_close(handle);
}

int PlatformDos::create_and_delete(std::string_view dos_path) {
    int handle = 0;
    if (int error = dos_create(dos_path, &handle); error != 0) return error;
    if (int error = dos_close(handle); error != 0) return error;
    return dos_delete(dos_path);
}

std::unique_ptr<DataFolder> PlatformDos::open_data_folder(std::string_view drive,
                                                          std::string_view directory) {
    return std::make_unique<DosFolder>(std::string(drive) + std::string(directory));
}

}  // namespace qb::qxmain

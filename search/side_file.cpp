/*
 * Resolves a DOS name to a host path, refuses a write-protected drive, then replaces the file's
 * contents, returning at the first failure.
 */
#include "search/side_file.h"

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"

namespace qb::search {

int write_side_file(const std::string& dos_name, std::string_view bytes) {
    std::string host;
    int error = 0;
    if (!platform::resolve_dos_path(dos_name, true, &host, &error)) return error;
    const char drive =
        dos_name.size() >= 2 && dos_name[1] == ':' ? dos_name[0] : platform::dos_current_drive();
    if (platform::dos_drive_read_only(drive)) return platform::kDosWriteProtected;
    error = platform::replace_host_file(host, bytes);
    // Caught before the errno translation, because this result has its own code outside the DOS
    // error numbers.
    if (error == EEXIST) return kNotAPlainFile;
    return error == 0 ? 0 : platform::dos_error_from_errno(error);
}

}  // namespace qb::search

// DOS file handles over host descriptors, and the devices behind some names.  The handle table
// belongs to the running program: every program closes its files before it starts another, so
// nothing of it travels in the machine block.  Host descriptors are close-on-exec for the same
// reason.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/devices.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_path_parts.h"

namespace qb::platform {

// Folds the host's errno values into the few DOS numbers that callers know; a value without a case
// of its own becomes 57. Only ENOENT depends on the call site: a folder listing passes 76 as
// `missing`, while a failed open of a file leaves the default 53.
int dos_error_from_errno(int error_number, int missing) {
    switch (error_number) {
        case ENOENT:
            return missing;
        case ENOTDIR:
            return kDosPathNotFound;
        case EEXIST:
            return kDosFileExists;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDosDiskFull;
        case EROFS:
            return kDosWriteProtected;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ELOOP:
            return kDosAccessError;
        case EMFILE:
        case ENFILE:
            return kDosTooManyFiles;
        case ENAMETOOLONG:
            return kDosBadName;
        default:
            return kDosIoError;
    }
}

namespace {

// One slot of the handle table. `fd` counts only while `device` is none and `printer` only for the
// printer, so test `device` before touching either.
struct Handle {
    bool open = false;
    DeviceKind device = DeviceKind::none;
    int fd = -1;
    PrinterChannel printer;
    bool writable = false;
};

std::array<Handle, kMaxDosHandles + 1> g_handles;  // 1-based; entry 0 unused

// Turns a program's handle number into its slot, or nullptr for a number out of range or not open,
// which callers answer with 52.
Handle* handle_at(int handle) {
    if (handle < 1 || handle > kMaxDosHandles || !g_handles[handle].open) return nullptr;
    return &g_handles[handle];
}

// Gives the lowest free number, or 0 when all 15 are open. It does not reserve the slot: that
// happens when the caller sets `open`, so a failure before then leaves the slot free.
int free_handle() {
    for (int h = 1; h <= kMaxDosHandles; ++h) {
        if (!g_handles[h].open) return h;
    }
    return 0;
}

bool wants_write(DosAccess access) {
    return access != DosAccess::read;
}

int open_flags(DosAccess access) {
    switch (access) {
        case DosAccess::read:
            return O_RDONLY;
        case DosAccess::write:
            return O_WRONLY;
        case DosAccess::append:
            // O_CREAT goes with dos_open letting resolve_for accept a missing name for append;
            // both are needed to start a new file this way. O_APPEND makes each write land at the
            // file's end, even after a seek.
            return O_WRONLY | O_APPEND | O_CREAT;
        case DosAccess::read_write:
            break;
    }
    return O_RDWR;
}

int open_device(DeviceKind device, DosAccess access, int* handle) {
    int h = free_handle();
    if (h == 0) return kDosTooManyFiles;
    Handle& entry = g_handles[h];
    entry = Handle{};
    entry.device = device;
    entry.writable = wants_write(access);
    if (device == DeviceKind::printer) {
        int error = open_printer(&entry.printer);
        // `open` is still false here, so a printer that fails to open leaves the slot free.
        if (error != kDosOk) return error;
    }
    entry.open = true;
    *handle = h;
    return kDosOk;
}

// Resolves a name to open: checks the drive may be written when the access writes.
int resolve_for(std::string_view dos_name, bool for_create, bool writes, std::string* host) {
    int error = kDosOk;
    // Resolving comes first, so a missing file on a read-only drive gives 53 rather than 70. The
    // parse below only recovers the drive letter; the same text has just been parsed with success.
    if (!resolve_dos_path(dos_name, for_create, host, &error)) return error;
    detail::DosPath path;
    detail::parse_dos_path(dos_name, false, &path);
    if (writes && dos_drive_read_only(path.drive)) return kDosWriteProtected;
    return kDosOk;
}

int open_host(const std::string& host, int flags, bool writable, int* handle) {
    // The slot is sought before the file is opened, so a full table gives 67 before O_CREAT or
    // O_TRUNC can change the disk.
    int h = free_handle();
    if (h == 0) return kDosTooManyFiles;
    // Refuse folders and devices: only regular files are DOS files here.
    int fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return dos_error_from_errno(errno);
    struct stat info {};
    // fstat looks at the file that was really opened, whatever happens to the name meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kDosAccessError;
    }
    g_handles[h] = Handle{true, DeviceKind::none, fd, {}, writable};
    *handle = h;
    return kDosOk;
}

char random_name_character(std::mt19937& generator) {
    constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return kCharacters[std::uniform_int_distribution<std::size_t>(
        0, kCharacters.size() - 1)(generator)];
}

}  // namespace

int dos_open(std::string_view dos_name, DosAccess access, int* handle) {
    DeviceKind device = device_named(dos_name);
    if (device != DeviceKind::none) return open_device(device, access, handle);
    std::string host;
    int error = resolve_for(dos_name, access == DosAccess::append, wants_write(access), &host);
    if (error != kDosOk) return error;
    return open_host(host, open_flags(access), wants_write(access), handle);
}

int dos_create(std::string_view dos_name, int* handle) {
    if (device_named(dos_name) != DeviceKind::none) {
        return open_device(device_named(dos_name), DosAccess::write, handle);
    }
    std::string host;
    // An existing file is found case-insensitively and keeps its host spelling: creating
    // "NOTES.TXT" where the host has "notes.txt" empties that file instead of making a second one.
    int error = resolve_for(dos_name, true, true, &host);
    if (error != kDosOk) return error;
    return open_host(host, O_RDWR | O_CREAT | O_TRUNC, true, handle);
}

int dos_create_new(std::string_view dos_name, int* handle) {
    if (device_named(dos_name) != DeviceKind::none) return kDosFileExists;
    std::string host;
    int error = resolve_for(dos_name, true, true, &host);
    if (error != kDosOk) return error;
    // O_EXCL also refuses a link in the name's place, wherever it points.
    return open_host(host, O_RDWR | O_CREAT | O_EXCL, true, handle);
}

// Draws random names until dos_create_new accepts one, so that test and creation are a single
// step. Six places of 36 characters give about 2.2 billion names. Only a collision (58) is
// retried, at most 100 times in all; another error returns at once. `dos_name` is set only on
// success.
int dos_create_temp(std::string_view dos_directory, std::string* dos_name, int* handle) {
    std::random_device seed;
    std::mt19937 generator(seed());
    std::string prefix(dos_directory);
    // "C:\DATA" gets a backslash, but "C:" and "" get none: there it would mean the root instead
    // of the current directory.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + "QB";
        for (int i = 0; i < 6; ++i) name += random_name_character(generator);
        int error = dos_create_new(name, handle);
        if (error != kDosFileExists) {
            if (error == kDosOk) *dos_name = name;
            return error;
        }
    }
    return kDosFileExists;
}

int dos_read(int handle, void* into, std::size_t length, std::size_t* got) {
    *got = 0;
    Handle* entry = handle_at(handle);
    if (entry == nullptr) return kDosBadName;
    if (entry->device != DeviceKind::none) return kDosOk;  // output devices read as empty
    auto* bytes = static_cast<char*>(into);
    // read may return fewer bytes than asked, so the loop runs until the length is met or a count
    // of 0 marks the end of the file. After an error `got` still tells how many bytes arrived.
    while (*got < length) {
        ssize_t count = read(entry->fd, bytes + *got, length - *got);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return dos_error_from_errno(errno);
        if (count == 0) break;
        *got += static_cast<std::size_t>(count);
    }
    return kDosOk;
}

int dos_read_exact(int handle, void* into, std::size_t length) {
    std::size_t got = 0;
    int error = dos_read(handle, into, length, &got);
    if (error != kDosOk) return error;
    return got == length ? kDosOk : kDosReadPastEnd;
}

int dos_write(int handle, std::string_view bytes) {
    Handle* entry = handle_at(handle);
    if (entry == nullptr) return kDosBadName;
    if (!entry->writable) return kDosAccessError;
    if (entry->device == DeviceKind::screen) {
        screen_teletype(bytes);
        return kDosOk;
    }
    if (entry->device == DeviceKind::printer) return write_printer(entry->printer, bytes);
    // write may take only a part: when 60 of 100 bytes are taken, the next turn sends the other
    // 40. An error after that leaves the first 60 in the file.
    while (!bytes.empty()) {
        ssize_t count = write(entry->fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return dos_error_from_errno(errno);
        if (count == 0) return kDosDiskFull;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return kDosOk;
}

int dos_seek(int handle, std::int64_t offset, DosSeek from, std::int64_t* position) {
    Handle* entry = handle_at(handle);
    if (entry == nullptr) return kDosBadName;
    if (entry->device != DeviceKind::none) return kDosAccessError;
    int whence = from == DosSeek::from_start ? SEEK_SET
                 : from == DosSeek::from_end ? SEEK_END
                                             : SEEK_CUR;
    off_t result = lseek(entry->fd, static_cast<off_t>(offset), whence);
    // EINVAL is lseek's answer to a resulting offset below 0, such as 10 back from position 4.
    if (result < 0) return errno == EINVAL ? kDosBadPosition : dos_error_from_errno(errno);
    if (position != nullptr) *position = result;
    return kDosOk;
}

int dos_file_length(int handle, std::int64_t* length) {
    Handle* entry = handle_at(handle);
    if (entry == nullptr) return kDosBadName;
    struct stat info {};
    if (entry->device != DeviceKind::none) {
        *length = 0;
        return kDosOk;
    }
    if (fstat(entry->fd, &info) != 0) return dos_error_from_errno(errno);
    *length = info.st_size;
    return kDosOk;
}

int dos_flush(int handle) {
    Handle* entry = handle_at(handle);
    if (entry == nullptr) return kDosBadName;
    if (entry->device != DeviceKind::none) return kDosOk;
    return fsync(entry->fd) == 0 ? kDosOk : dos_error_from_errno(errno);
}

// The slot is freed even when closing fails. The caller sees the error once and must not close the
// number again, since the next open may have been given it.
int dos_close(int handle) {
    Handle* entry = handle_at(handle);
    if (entry == nullptr) return kDosBadName;
    int error = kDosOk;
    if (entry->device == DeviceKind::printer) error = close_printer(&entry->printer);
    // close() reports a write the kernel could not complete (full disk on NFS and the like).
    if (entry->device == DeviceKind::none && close(entry->fd) != 0) {
        error = dos_error_from_errno(errno);
    }
    *entry = Handle{};
    return error;
}

// Errors of the single closes are dropped here; use dos_close where the result matters.
void dos_close_all() {
    for (int h = 1; h <= kMaxDosHandles; ++h) {
        if (g_handles[h].open) dos_close(h);
    }
}

int dos_delete(std::string_view dos_name) {
    std::string host;
    int error = resolve_for(dos_name, false, true, &host);
    if (error != kDosOk) return error;
    struct stat info {};
    // lstat does not follow links, so a link to a folder passes this test and unlink removes the
    // link itself.
    if (lstat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kDosAccessError;
    return unlink(host.c_str()) == 0 ? kDosOk : dos_error_from_errno(errno);
}

bool dos_in_use_elsewhere(std::string_view dos_name) {
    std::string host;
    if (resolve_for(dos_name, false, false, &host) != kDosOk) return false;
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    // The file manager's locks: byte 0 its writer's, byte 1 "in use" by any open.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 2;
    // The probe asks for a write lock, which conflicts with shared and exclusive locks alike, so
    // either kind shows. The kernel sets l_type to F_UNLCK when nothing is in the way. The
    // descriptor is an open of its own, so this program's other opens can conflict with it.
    bool held = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    close(fd);
    return held;
}

int dos_rename(std::string_view from, std::string_view to) {
    detail::DosPath old_path, new_path;
    int error = detail::parse_dos_path(from, false, &old_path);
    if (error == kDosOk) error = detail::parse_dos_path(to, false, &new_path);
    if (error != kDosOk) return error;
    if (old_path.drive != new_path.drive) return kDosAccessError;  // DOS renames on one disk
    std::string old_host, new_host;
    error = resolve_for(from, false, true, &old_host);
    if (error != kDosOk) return error;
    error = resolve_for(to, true, true, &new_host);
    if (error != kDosOk) return error;
    struct stat info {};
    // The new name is also looked up case-insensitively, so renaming a file to its own name in
    // other letter case gives 58.
    if (lstat(new_host.c_str(), &info) == 0) return kDosFileExists;
    // RENAME_NOREPLACE closes the window between the test and the rename where the file system
    // offers it.
    if (renameat2(AT_FDCWD, old_host.c_str(), AT_FDCWD, new_host.c_str(), RENAME_NOREPLACE) == 0) {
        return kDosOk;
    }
    // EINVAL and ENOSYS are taken to mean that the file system or kernel lacks the no-replace
    // rename, and plain rename takes over. Other errors are final, among them EEXIST, which gives
    // 58.
    if (errno != EINVAL && errno != ENOSYS) return dos_error_from_errno(errno);
    if (rename(old_host.c_str(), new_host.c_str()) != 0) return dos_error_from_errno(errno);
    return kDosOk;
}

}  // namespace qb::platform

/*
 * Writes a file under a random temporary name in the same folder as its final one and renames it
 * when complete, which keeps the rename within one file system. A non-empty temporary_ means there
 * is a file to remove, and descriptor_ is -1 when nothing is open; create, commit and abandon keep
 * both in step.
 */
#include "transfer/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qb::transfer {

OutputFile::~OutputFile() {
    abandon();
}

int OutputFile::create(const std::string& final_path) {
    abandon();
    struct stat st {};
    // lstat looks at a link itself, so a link passes; the later rename replaces the link and
    // leaves its target alone.
    if (::lstat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return EISDIR;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = final_path + ".qx" + std::to_string(random() % 1000000);
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // O_EXCL makes a name that is already taken fail with EEXIST, and just that error leads to
        // another try, up to 100 in all.
        if (fd >= 0) {
            final_ = final_path;
            temporary_ = candidate;
            descriptor_ = fd;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // The system may take part of the bytes: if 4 of 10 are written, the next round sends the
        // other 6.
        const ssize_t n = ::write(descriptor_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Treated as a full disk, because repeating a write that takes nothing could loop for
        // ever.
        if (n == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int OutputFile::commit() {
    int error = 0;
    if (descriptor_ < 0) error = EBADF;
    if (error == 0 && ::fsync(descriptor_) != 0) error = errno;
    // Closed even after a failed sync, while the first error is the one kept. The descriptor is
    // then forgotten, so abandon does not close it twice.
    if (descriptor_ >= 0 && ::close(descriptor_) != 0 && error == 0) error = errno;
    descriptor_ = -1;
    if (error == 0 && ::rename(temporary_.c_str(), final_.c_str()) != 0) error = errno;
    if (error != 0) {
        abandon();
        return error;
    }
    // The file now belongs to its final name, so the destructor has nothing to remove.
    temporary_.clear();
    return 0;
}

void OutputFile::abandon() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string output_error_text(int error, std::string_view shown_name) {
    const std::string name(shown_name);
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "The disk is full: " + name + " was not written";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Cannot write " + name + ": the drive or folder is write-protected";
        case EISDIR:
            return "Cannot write " + name + ": that name is not a plain file";
        default:
            return "Cannot write " + name + ": " + std::strerror(error);
    }
}

}  // namespace qb::transfer

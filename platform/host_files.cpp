/*
 * Reads small host files whole and replaces them through a temporary file. A replacement first
 * looks at what is at the path and stops if it must not be touched or already matches; otherwise
 * the new content is completed under another name and renamed into place. Errors travel through
 * errno until replace_host_file returns them as its result.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace qb::platform {
namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        // A signal arrived before anything was written, so the same bytes are tried again. Short
        // writes are handled below by dropping the part already written.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// 0 when `path` may be replaced: missing, or a regular file that `is_ours` accepts.  *same: it
// already holds `bytes`.
int may_replace(const std::string& path, std::string_view bytes, OwnershipTest is_ours,
                bool* same) {
    *same = false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(info.st_mode)) return EEXIST;
    // With no ownership test, a different size already proves the content differs, so the read is
    // skipped.
    if (is_ours == nullptr && static_cast<std::size_t>(info.st_size) != bytes.size()) return 0;
    std::string existing;
    if (!read_host_file(path, &existing)) return errno != 0 ? errno : EIO;
    *same = existing == bytes;
    return is_ours == nullptr || is_ours(existing) ? 0 : EEXIST;
}

}  // namespace

bool read_host_file(const std::string& path, std::string* content) {
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; the fstat check then
    // rejects it.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EEXIST;
        return false;
    }
    content->clear();
    char block[4096];
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0) break;
        content->append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

int replace_host_file(const std::string& path, std::string_view bytes, OwnershipTest is_ours) {
    bool same = false;
    if (int refused = may_replace(path, bytes, is_ours, &same); refused != 0) return refused;
    // Most sessions end with the settings they started with: no write, and no wait for the disk.
    if (same) return 0;
    std::string fresh = path + ".XXXXXX";
    std::vector<char> pattern(fresh.begin(), fresh.end());
    pattern.push_back('\0');
    int fd = mkostemp(pattern.data(), O_CLOEXEC);  // O_EXCL: never opens an existing name
    if (fd < 0) return errno;
    fresh.assign(pattern.data());
    int failure = 0;
    // mkostemp creates the file with mode 0600, hence the fchmod. The fsync comes before the
    // rename, so the new name never refers to data not yet flushed.
    if (fchmod(fd, 0644) != 0 || !write_all(fd, bytes) || fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && rename(fresh.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) unlink(fresh.c_str());
    return failure;
}

}  // namespace qb::platform

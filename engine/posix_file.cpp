// PosixFile: the engine's File over a host descriptor (pread or a mapping, pwrite, fdatasync), and
// the host's FileSystem.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/detail_codes.h"
#include "engine/file_io.h"
#include "engine/mapped_reads.h"

namespace qb::engine {
namespace {

Status os_error(std::uint16_t detail, const char* what, std::uint64_t offset = 0) {
    return Status::error(Code::io_error, detail, std::string(what) + ": " + std::strerror(errno),
                         offset);
}

class PosixFile final : public File {
  public:
    PosixFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    ~PosixFile() override {
        if (owned_) ::close(descriptor_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    Status read_at(std::uint64_t offset, void* buffer, std::size_t length,
                   std::size_t* got) override {
        if (mapped_.copy(descriptor_, offset, buffer, length)) {
            *got = length;
            return Status::success();
        }
        auto* bytes = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < length) {
            ssize_t n = ::pread(descriptor_, bytes + done, length - done,
                                static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return os_error(kDetailReadFailed, "read", offset);
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        *got = done;
        return Status::success();
    }

    Status write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        const auto* bytes = static_cast<const char*>(buffer);
        std::size_t done = 0;
        while (done < length) {
            ssize_t n = ::pwrite(descriptor_, bytes + done, length - done,
                                 static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                return os_error(errno == ENOSPC ? kDetailDiskFull : kDetailWriteFailed, "write",
                                offset);
            }
            done += static_cast<std::size_t>(n);
        }
        return Status::success();
    }

    Status size(std::uint64_t* bytes) override {
        struct stat info {};
        if (::fstat(descriptor_, &info) != 0) return os_error(kDetailReadFailed, "stat");
        *bytes = static_cast<std::uint64_t>(info.st_size);
        return Status::success();
    }

    Status truncate(std::uint64_t bytes) override {
        mapped_.drop();  // pages past the new end would fault
        if (::ftruncate(descriptor_, static_cast<off_t>(bytes)) != 0) {
            return os_error(kDetailWriteFailed, "truncate");
        }
        return Status::success();
    }

    // The data and what reading it back needs (the length), as a commit must; not the file's
    // times, which no reader depends on.
    Status sync() override {
        if (::fdatasync(descriptor_) != 0) return os_error(kDetailSyncFailed, "sync");
        return Status::success();
    }

    int descriptor() const override { return descriptor_; }
    bool reads_from_memory() const override { return mapped_.mapped(); }
    bool copy_in_memory(std::uint64_t offset, void* out, std::size_t length) override {
        return mapped_.copy(descriptor_, offset, out, length);
    }
    void prefetch(std::uint64_t offset, std::size_t length) override {
        mapped_.prefetch(offset, length);
    }

  private:
    int descriptor_;
    bool owned_;
    MappedReads mapped_;
};

// The raw open: inheritable (no O_CLOEXEC: the descriptor must outlive exec into the next
// program).  O_NONBLOCK keeps a FIFO or a device planted under a side file's name from hanging
// the open; it changes nothing for the regular files we read and write.
Status open_descriptor(const std::string& path, int flags, int* descriptor) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        std::uint16_t detail = errno == ENOENT ? kDetailFileNotFound : kDetailOpenRefused;
        return Status::error(Code::io_error, detail, "open " + path + ": " + std::strerror(errno));
    }
    *descriptor = fd;
    return Status::success();
}

void close_descriptor(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

// A side file is a regular file with one name; anything else under its name is not ours.
bool is_plain_file(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

class PosixFileSystem final : public FileSystem {
  public:
    Status open(const std::string& path, bool writable, int* handle) override {
        return open_descriptor(path, writable ? O_RDWR : O_RDONLY, handle);
    }
    std::unique_ptr<File> adopt(int handle, bool owned) override {
        return std::make_unique<PosixFile>(handle, owned);
    }
    void close(int handle) override { close_descriptor(handle); }

    Status open_side(const std::string& path, bool writable, int* handle) override {
        int flags = (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK;
        Status status = open_descriptor(path, flags, handle);
        if (!status.ok()) {
            struct stat info {};
            bool present = ::lstat(path.c_str(), &info) == 0;
            if (present && !is_plain_file(info)) return not_side_file(path);
            return status;
        }
        struct stat info {};
        if (::fstat(*handle, &info) != 0 || !is_plain_file(info)) {
            close_descriptor(*handle);
            *handle = -1;
            return not_side_file(path);
        }
        return Status::success();
    }

    Status create_side(const std::string& path, int* handle) override {
        Status status = open_descriptor(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, handle);
        if (!status.ok() && status.detail == kDetailFileNotFound)
            status.detail = kDetailOpenRefused;
        return status;
    }

    void remove_side_if_empty(const std::string& path, int handle) override {
        struct stat named {
        }, open{};
        if (::lstat(path.c_str(), &named) != 0 || ::fstat(handle, &open) != 0) return;
        bool same = named.st_dev == open.st_dev && named.st_ino == open.st_ino;
        if (same && is_plain_file(named) && named.st_size == 0) ::unlink(path.c_str());
    }

    bool rename_side(const std::string& path, const std::vector<std::string>& names,
                     std::string* chosen) override {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !is_plain_file(info)) return false;
        // Never over a file that has the new name: link + unlink, or, where the file system has
        // no links, a rename that refuses to replace.
        for (const std::string& name : names) {
            bool moved = ::link(path.c_str(), name.c_str()) == 0 && ::unlink(path.c_str()) == 0;
            if (!moved && errno != EEXIST) {
                moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(),
                                    RENAME_NOREPLACE) == 0;
            }
            if (!moved) continue;
            *chosen = name;
            return true;
        }
        return false;
    }

    bool can_create_beside(const std::string& path) override {
        std::size_t slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
        struct statvfs space {};
        // f_favail is 0 on file systems that do not count inodes (some report no limit that way).
        return ::statvfs(folder.c_str(), &space) != 0 || space.f_files == 0 || space.f_favail > 0;
    }

    // Open file description locks on two bytes past any use: byte 0 the writer's, byte 1 "in
    // use" (platform/dos_files.cpp asks for the same bytes before a rename or an erase).
    void lock(int handle, bool writable, bool* held_elsewhere) override {
        *held_elsewhere = false;
        if (writable && !set_lock(handle, F_WRLCK, kWriterByte)) {
            *held_elsewhere = errno == EAGAIN || errno == EACCES;
            return;
        }
        set_lock(handle, F_RDLCK, kInUseByte);
    }

    Status modified_time(int handle, std::int64_t* nanoseconds) override {
        struct stat info {};
        if (::fstat(handle, &info) != 0) return os_error(kDetailReadFailed, "stat");
        *nanoseconds = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
        return Status::success();
    }

    void touch(int handle) override { ::futimens(handle, nullptr); }

  private:
    static constexpr off_t kWriterByte = 0;
    static constexpr off_t kInUseByte = 1;
    static bool set_lock(int handle, short type, off_t byte) {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = byte;
        range.l_len = 1;
        int result;
        do {
            result = ::fcntl(handle, F_OFD_SETLK, &range);
        } while (result != 0 && errno == EINTR);
        return result == 0;
    }
    static Status not_side_file(const std::string& path) {
        return Status::error(Code::io_error, kDetailNotSideFile,
                             path + " is not a plain file: left alone");
    }
};

}  // namespace

FileSystem& posix_file_system() {
    static PosixFileSystem files;
    return files;
}

Status open_posix_file(const std::string& path, bool writable, bool create,
                       std::unique_ptr<File>* out) {
    int fd = -1;
    int flags = (writable ? O_RDWR : O_RDONLY) | (create ? O_CREAT | O_TRUNC : 0);
    Status status = open_descriptor(path, flags, &fd);
    if (!status.ok()) return status;
    *out = std::make_unique<PosixFile>(fd, true);
    return Status::success();
}

std::unique_ptr<File> adopt_posix_file(int descriptor) {
    return std::make_unique<PosixFile>(descriptor, false);
}

}  // namespace qb::engine

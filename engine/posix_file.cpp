// PosixFile: the engine's File over a host descriptor (pread/pwrite/fsync).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/detail_codes.h"
#include "engine/file_io.h"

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
        if (::ftruncate(descriptor_, static_cast<off_t>(bytes)) != 0) {
            return os_error(kDetailWriteFailed, "truncate");
        }
        return Status::success();
    }

    Status sync() override {
        if (::fsync(descriptor_) != 0) return os_error(kDetailSyncFailed, "sync");
        return Status::success();
    }

    int descriptor() const override { return descriptor_; }

  private:
    int descriptor_;
    bool owned_;
};

}  // namespace

Status open_posix_descriptor(const std::string& path, bool writable, bool create, int* descriptor) {
    // No O_CLOEXEC on purpose: the descriptor must outlive exec into the next program.
    int flags = writable ? O_RDWR : O_RDONLY;
    if (create) flags |= O_CREAT | O_TRUNC;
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

Status open_or_create_posix_descriptor(const std::string& path, int* descriptor) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        std::uint16_t detail = errno == ENOENT ? kDetailFileNotFound : kDetailOpenRefused;
        return Status::error(Code::io_error, detail, "open " + path + ": " + std::strerror(errno));
    }
    *descriptor = fd;
    return Status::success();
}

void lock_posix_descriptor(int descriptor, bool* held_elsewhere) {
    int result;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    *held_elsewhere = result != 0 && errno == EWOULDBLOCK;
}

Status posix_modified_time(int descriptor, std::int64_t* nanoseconds) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return os_error(kDetailReadFailed, "stat");
    *nanoseconds = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    return Status::success();
}

void touch_posix_descriptor(int descriptor) {
    ::futimens(descriptor, nullptr);
}

void remove_if_empty(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(path.c_str());
}

void close_descriptor(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

Status open_posix_file(const std::string& path, bool writable, bool create,
                       std::unique_ptr<File>* out) {
    int fd = -1;
    Status status = open_posix_descriptor(path, writable, create, &fd);
    if (!status.ok()) return status;
    *out = std::make_unique<PosixFile>(fd, true);
    return Status::success();
}

std::unique_ptr<File> adopt_posix_file(int descriptor) {
    return std::make_unique<PosixFile>(descriptor, false);
}

}  // namespace qb::engine

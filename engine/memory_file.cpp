/*
 * Serves the File operations from the vectors of a shared MemoryDisk. Reads, writes, truncation
 * and size work on the written image alone; sync copies it whole over the synced image, which
 * crash() goes back to. The fault settings sit on the disk and are looked at on each write or
 * sync, so a test can change them while the file is open.
 */
#include "engine/memory_file.h"

#include <algorithm>
#include <cstring>

#include "engine/detail_codes.h"

namespace qb::engine {

namespace {
// Keeps a test's sparse write far out from allocating gigabytes.
constexpr std::uint64_t kMemoryFileLimit = std::uint64_t{1} << 30;
}  // namespace

Status MemoryFile::read_at(std::uint64_t offset, void* buffer, std::size_t length,
                           std::size_t* got) {
    const auto& bytes = disk_->written;
    *got = 0;
    // Reading at or past the end is a success with *got 0. A read across the end is cut short: 10
    // bytes at offset 95 of 100 give 5.
    if (offset >= bytes.size()) return Status::success();
    std::size_t n = std::min<std::uint64_t>(length, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    *got = n;
    return Status::success();
}

Status MemoryFile::write_at(std::uint64_t offset, const void* buffer, std::size_t length) {
    ++disk_->write_count;
    // A count of -1 passes this test and the next and never runs down. A count that reaches 0
    // stays there, so writes go on failing until the setting is changed.
    if (disk_->writes_left == 0) {
        return Status::error(Code::io_error, kDetailWriteFailed, "injected write failure", offset);
    }
    if (disk_->writes_left > 0) --disk_->writes_left;
    if (offset + length > kMemoryFileLimit) {
        return Status::error(Code::io_error, kDetailDiskFull, "memory file too large", offset);
    }
    auto& bytes = disk_->written;
    // A write beyond the end fills the gap with zero bytes.
    if (bytes.size() < offset + length) bytes.resize(offset + length);
    if (length > 0) std::memcpy(bytes.data() + offset, buffer, length);
    return Status::success();
}

Status MemoryFile::size(std::uint64_t* bytes) {
    *bytes = disk_->written.size();
    return Status::success();
}

Status MemoryFile::truncate(std::uint64_t bytes) {
    if (bytes > kMemoryFileLimit) {
        return Status::error(Code::io_error, kDetailDiskFull, "memory file too large");
    }
    disk_->written.resize(bytes);
    return Status::success();
}

Status MemoryFile::sync() {
    if (disk_->syncs_fail) {
        return Status::error(Code::io_error, kDetailSyncFailed, "injected sync failure");
    }
    disk_->synced = disk_->written;
    return Status::success();
}

}  // namespace qb::engine

// An in-memory File for tests and fuzzing, with fault injection.
//
// The bytes live in a MemoryDisk shared by every MemoryFile opened on it, so a test can keep the
// disk after the File is gone.  The disk keeps two images: what was written (visible to reads)
// and what was last synced.  crash() throws away everything written since the last sync, which
// is what a power failure does to a real disk.  fail_writes_after(n) makes the write after the
// next n succeed fail (and every one after it), fail_syncs() makes sync fail.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/file_io.h"

namespace qb::engine {

struct MemoryDisk {
    std::vector<std::uint8_t> written;
    std::vector<std::uint8_t> synced;
    long writes_left = -1;  // -1: no write fails
    bool syncs_fail = false;
    long write_count = 0;

    void fail_writes_after(long n) { writes_left = n; }
    void fail_syncs() { syncs_fail = true; }
    void heal() {
        writes_left = -1;
        syncs_fail = false;
    }
    void crash() { written = synced; }
};

class MemoryFile final : public File {
  public:
    explicit MemoryFile(std::shared_ptr<MemoryDisk> disk) : disk_(std::move(disk)) {}

    Status read_at(std::uint64_t offset, void* buffer, std::size_t length,
                   std::size_t* got) override;
    Status write_at(std::uint64_t offset, const void* buffer, std::size_t length) override;
    Status size(std::uint64_t* bytes) override;
    Status truncate(std::uint64_t bytes) override;
    Status sync() override;

  private:
    std::shared_ptr<MemoryDisk> disk_;
};

}  // namespace qb::engine

// MappedReads: reading a host file through a read-only shared mapping of it instead of pread.
// A run through the records in index order reads records, memo texts and index pages in any
// order, thousands of small reads; through the mapping each costs a copy from memory, without a
// system call or a copy inside the kernel.
//
// The mapping shares the page cache with every write to the file (ours and other programs'), so
// it reads what pread would.  It covers the file as long as it was when mapped: a read past that
// end maps the file again once it has grown enough to be worth it, else it is left to pread.
// Should the file be cut shorter under the mapping (another program truncating it), the read
// faults with SIGBUS: the fault is caught, the mapping dropped for good, and the caller reads
// with pread, which reports the file's real length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::engine {

class MappedReads {
  public:
    MappedReads() = default;
    ~MappedReads();
    MappedReads(const MappedReads&) = delete;
    MappedReads& operator=(const MappedReads&) = delete;

    bool mapped() const { return base_ != nullptr; }
    // Copies the `length` bytes at `offset` of the file open under `descriptor` into `out`;
    // false when the mapping cannot give them all (the caller then reads them itself).
    bool copy(int descriptor, std::uint64_t offset, void* out, std::size_t length);
    // Starts fetching mapped bytes into the processor's cache: every line of the first 512 and
    // the line of the last byte, which is all of a record or an index page, or the start of a
    // text.  A prefetch never faults, so this is safe even on pages the file no longer has.
    void prefetch(std::uint64_t offset, std::size_t length) const;
    // The file was cut or is about to be: nothing more is read through the present mapping.
    void drop();

  private:
    bool map(int descriptor, std::uint64_t needed);

    const std::uint8_t* base_ = nullptr;
    std::uint64_t length_ = 0;
    std::uint32_t misses_ = 0;  // reads that found no mapping to cover them
    bool unusable_ = false;     // the file cannot be mapped, or shrank under a mapping
};

}  // namespace qb::engine

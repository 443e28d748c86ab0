// The engine reaches files only through this interface, so tests can make a write fail or drop
// what was not synced.  PosixFile is the real one; it wraps a descriptor that may have been
// inherited across exec (the resident file manager keeps its descriptors open).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/status.h"

namespace qb::engine {

class File {
  public:
    virtual ~File() = default;
    // Reads up to `length` bytes at `offset`; *got receives how many were read (short at EOF).
    virtual Status read_at(std::uint64_t offset, void* buffer, std::size_t length,
                           std::size_t* got) = 0;
    virtual Status write_at(std::uint64_t offset, const void* buffer, std::size_t length) = 0;
    virtual Status size(std::uint64_t* bytes) = 0;
    virtual Status truncate(std::uint64_t bytes) = 0;
    virtual Status sync() = 0;  // durable on disk when it returns ok
    virtual int descriptor() const { return -1; }
};

// Opens (or, with create, creates and truncates) a host file.  The descriptor is inheritable:
// it must survive exec so the next program finds the file still open.  The File owns the
// descriptor and closes it when destroyed.
Status open_posix_file(const std::string& path, bool writable, bool create,
                       std::unique_ptr<File>* out);
// Adopts a descriptor inherited from the previous program.  The File does not own it: the
// descriptor belongs to the file manager's resident table, which closes it explicitly with
// close_descriptor, so destroying the File at exec or in a test never closes a session's file.
std::unique_ptr<File> adopt_posix_file(int descriptor);

// The raw forms the resident table uses: open (inheritable, no O_CLOEXEC) and close.
Status open_posix_descriptor(const std::string& path, bool writable, bool create, int* descriptor);
void close_descriptor(int descriptor);
// Opens a host file for reading and writing, creating it empty when it does not exist; an
// existing file keeps its bytes (a side file that may hold unfinished work).
Status open_or_create_posix_descriptor(const std::string& path, int* descriptor);
// Takes the session's lock on an open file without waiting: one open of a file holds it at a time
// (the lock belongs to the open file, so it passes through exec with the descriptor and ends
// when the last program closes it).  *held_elsewhere: another open of the file has it.  Where
// the file system has no locks the file opens unlocked.
void lock_posix_descriptor(int descriptor, bool* held_elsewhere);
// The file's last modification (nanoseconds since 1970), and setting it to now.
Status posix_modified_time(int descriptor, std::int64_t* nanoseconds);
void touch_posix_descriptor(int descriptor);
// Deletes a regular host file that is empty, silently does nothing otherwise.
void remove_if_empty(const std::string& path);

}  // namespace qb::engine

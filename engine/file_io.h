// The engine reaches files only through this interface, so tests can make a write fail or drop
// what was not synced.  PosixFile is the real one; it wraps a descriptor that may have been
// inherited across exec (the resident file manager keeps its descriptors open).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Whether reads are copies from memory (a mapping of the file), without a system call.
    virtual bool reads_from_memory() const { return false; }
    // Copies the `length` bytes at `offset` from memory (a mapping of the file) when it holds
    // them all: a read without a status, for runs through the records.  False when it cannot
    // (out may then hold anything): read_at reads them or says why.
    virtual bool copy_in_memory(std::uint64_t /*offset*/, void* /*out*/, std::size_t /*length*/) {
        return false;
    }
    // A hint that the bytes are read soon: a file that can fetches them into the processor's
    // cache without waiting (nothing is read, nothing fails).
    virtual void prefetch(std::uint64_t /*offset*/, std::size_t /*length*/) {}
};

// Opens (or, with create, creates and truncates) a host file.  The descriptor is inheritable:
// it must survive exec so the next program finds the file still open.  The File owns the
// descriptor and closes it when destroyed.
Status open_posix_file(const std::string& path, bool writable, bool create,
                       std::unique_ptr<File>* out);
// Adopts a descriptor inherited from the previous program.  The File does not own it: the
// descriptor belongs to the file manager's resident table, which closes it explicitly, so
// destroying the File at exec or in a test never closes a session's file.
std::unique_ptr<File> adopt_posix_file(int descriptor);

// The host's files as the file manager reaches them: by handle (a descriptor that survives
// exec and sits in the resident table) and, for the side files it keeps beside the database
// files, by name.  posix_file_system() is the real one; a test puts another in its place to make
// the n-th write or sync fail under any operation (faulty_file_system.h).
//
// Side files are never reached through a symlink and never as anything but a regular file with
// a single name: a link planted under a side file's name leaves its target untouched.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // An existing file, writable or for reading; kDetailFileNotFound when it is not there,
    // kDetailOpenRefused when the system refuses (a write-protected file among others).
    virtual Status open(const std::string& path, bool writable, int* handle) = 0;
    // A File over an open handle.  owned: destroying the File closes the handle; otherwise
    // the handle stays open until close().
    virtual std::unique_ptr<File> adopt(int handle, bool owned) = 0;
    virtual void close(int handle) = 0;

    // A side file that exists: kDetailFileNotFound when nothing has the name, kDetailNotSideFile
    // when a symlink, a directory, a device or a file with further names has it.
    virtual Status open_side(const std::string& path, bool writable, int* handle) = 0;
    // A new empty side file; refused (kDetailOpenRefused) when anything already has the name.
    virtual Status create_side(const std::string& path, int* handle) = 0;
    // Deletes the side file at path if it is the file open under handle and empty.
    virtual void remove_side_if_empty(const std::string& path, int handle) = 0;
    // Renames the side file to the first of `names` that nothing has; false when none could be
    // used.  *chosen receives the name used.
    virtual bool rename_side(const std::string& path, const std::vector<std::string>& names,
                             std::string* chosen) = 0;
    // Whether a new file can be created in the folder of path: the folder is writable and the
    // file system has a free inode.  A yes is a good guess, not a promise.
    virtual bool can_create_beside(const std::string& path) = 0;

    // Marks an open file as a session's, without waiting: every open takes the shared "in use"
    // lock, and an open for writing also the writer's lock, which one open of a file holds at a
    // time.  The locks belong to the open file, so they pass through exec with the handle and end
    // when the last program closes it.  *held_elsewhere: another open has the writer's lock
    // (writable only).  Where the file system has no locks the file stays unlocked.
    virtual void lock(int handle, bool writable, bool* held_elsewhere) = 0;
    // The file's last modification (nanoseconds since 1970), and setting it to now.
    virtual Status modified_time(int handle, std::int64_t* nanoseconds) = 0;
    virtual void touch(int handle) = 0;
};

FileSystem& posix_file_system();

}  // namespace qb::engine

// A FileSystem for tests that puts faults where a test wants them: it passes every call to the
// real one and counts the writes (write_at, truncate) and the syncs of every File it hands out,
// across all files.  fail_write(n) makes the n-th write from now fail, fail_sync(n) the n-th
// sync; with `lasting`, every one after it fails too (the disk is gone), otherwise the fault
// passes.  Creating side files can be refused as a folder that takes no new files does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/file_io.h"

namespace qb::engine {

struct FaultPlan {
    long writes = 0;  // writes and syncs counted so far
    long syncs = 0;
    long failing_write = -1;  // the count at which a write fails (-1: none)
    long failing_sync = -1;
    bool lasting = false;
    bool refuse_new_side_files = false;
};

class FaultyFileSystem final : public FileSystem {
  public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    FaultPlan& plan() { return plan_; }
    void fail_write(long n, bool lasting = false) {
        plan_.failing_write = plan_.writes + n - 1;
        plan_.lasting = lasting;
    }
    void fail_sync(long n, bool lasting = false) {
        plan_.failing_sync = plan_.syncs + n - 1;
        plan_.lasting = lasting;
    }
    void heal() {
        plan_.failing_write = plan_.failing_sync = -1;
        plan_.refuse_new_side_files = false;
    }

    Status open(const std::string& path, bool writable, int* handle) override {
        return inner_.open(path, writable, handle);
    }
    std::unique_ptr<File> adopt(int handle, bool owned) override;
    void close(int handle) override { inner_.close(handle); }
    Status open_side(const std::string& path, bool writable, int* handle) override {
        return inner_.open_side(path, writable, handle);
    }
    Status create_side(const std::string& path, int* handle) override;
    void remove_side_if_empty(const std::string& path, int handle) override {
        inner_.remove_side_if_empty(path, handle);
    }
    // A folder that takes no new file takes no new name either.
    bool rename_side(const std::string& path, const std::vector<std::string>& names,
                     std::string* chosen) override {
        return !plan_.refuse_new_side_files && inner_.rename_side(path, names, chosen);
    }
    bool can_create_beside(const std::string& path) override {
        return !plan_.refuse_new_side_files && inner_.can_create_beside(path);
    }
    void lock(int handle, bool writable, bool* held_elsewhere) override {
        inner_.lock(handle, writable, held_elsewhere);
    }
    Status modified_time(int handle, std::int64_t* nanoseconds) override {
        return inner_.modified_time(handle, nanoseconds);
    }
    void touch(int handle) override { inner_.touch(handle); }

  private:
    FileSystem& inner_;
    FaultPlan plan_;
};

}  // namespace qb::engine

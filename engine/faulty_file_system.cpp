/*
 * Wraps real files so that chosen writes and syncs fail before they reach the disk. Each file
 * handed out by adopt refers to the file system's one plan, so a fault is placed by the order of
 * calls across files, not per file. Reads and size queries pass through uncounted.
 */
#include "engine/faulty_file_system.h"

#include "engine/detail_codes.h"

namespace qb::engine {
namespace {

// The callers pass the count from before their increment. After 4 writes, fail_write(1) sets
// failing to 4, so the next write hits; the one after it counts 5 and passes unless lasting is
// set.
bool hits(long count, long failing, bool lasting) {
    return failing >= 0 && (lasting ? count >= failing : count == failing);
}

class FaultyFile final : public File {
  public:
    FaultyFile(std::unique_ptr<File> inner, FaultPlan& plan)
        : inner_(std::move(inner)), plan_(plan) {}

    Status read_at(std::uint64_t offset, void* buffer, std::size_t length,
                   std::size_t* got) override {
        return inner_->read_at(offset, buffer, length, got);
    }
    Status write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        if (Status s = count_write(offset); !s.ok()) return s;
        return inner_->write_at(offset, buffer, length);
    }
    Status size(std::uint64_t* bytes) override { return inner_->size(bytes); }
    Status truncate(std::uint64_t bytes) override {
        if (Status s = count_write(bytes); !s.ok()) return s;
        return inner_->truncate(bytes);
    }
    Status sync() override {
        if (hits(plan_.syncs++, plan_.failing_sync, plan_.lasting))
            return Status::error(Code::io_error, kDetailSyncFailed, "injected sync failure");
        return inner_->sync();
    }
    int descriptor() const override { return inner_->descriptor(); }

  private:
    // Counts the failed attempt too, which is what lets a single fault pass. A truncate reports
    // its new size as the offset.
    Status count_write(std::uint64_t offset) {
        if (!hits(plan_.writes++, plan_.failing_write, plan_.lasting)) return Status::success();
        return Status::error(Code::io_error, kDetailWriteFailed, "injected write failure", offset);
    }

    std::unique_ptr<File> inner_;
    // Owned by the FaultyFileSystem, which therefore has to outlive its files.
    FaultPlan& plan_;
};

}  // namespace

std::unique_ptr<File> FaultyFileSystem::adopt(int handle, bool owned) {
    return std::make_unique<FaultyFile>(inner_.adopt(handle, owned), plan_);
}

Status FaultyFileSystem::create_side(const std::string& path, int* handle) {
    if (plan_.refuse_new_side_files)
        return Status::error(Code::io_error, kDetailOpenRefused, "injected: no new files");
    return inner_.create_side(path, handle);
}

}  // namespace qb::engine

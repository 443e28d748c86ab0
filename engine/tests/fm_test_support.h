// Helpers for file manager tests: far memory as a map of byte blocks, a temporary folder, and
// new data files written through the engine.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/far_memory_access.h"
#include "engine/ndx_file.h"

namespace qb::engine::testing {

class MapFarMemory final : public FarMemoryAccess {
  public:
    // Numbers start at 0x1000 and go up, which lets FmSession use key 0 for a buffer not yet
    // allocated.
    std::uint16_t allocate(std::size_t bytes) {
        blocks_[next_].assign(bytes, 0);
        return next_++;
    }
    // The result is a view of the stored vector, so writes through it last. Later allocations do
    // not move it, since a map keeps its nodes in place. An unknown segment gives an empty view.
    MutableBytes block(std::uint16_t segment) override {
        auto it = blocks_.find(segment);
        if (it == blocks_.end()) return {};
        return it->second;
    }
    std::string text(std::uint16_t segment, std::size_t length) {
        auto bytes = block(segment);
        return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // The text must fit the block. Bytes after it keep their old values, so callers pad to the
    // full field width.
    void put(std::uint16_t segment, const std::string& text) {
        auto bytes = block(segment);
        std::copy(text.begin(), text.end(), bytes.begin());
    }

  private:
    std::map<std::uint16_t, std::vector<std::uint8_t>> blocks_;
    std::uint16_t next_ = 0x1000;
};

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& base = "/tmp") {
        std::string pattern = base + "/qb_engine_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a string of its own to write to.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

inline bool create_dbf(const std::string& path, const std::vector<DbfField>& fields) {
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> dbf;
    // The file is moved on only if the open succeeded.
    return open_posix_file(path, true, true, &file).ok() &&
           DbfFile::create(std::move(file), fields, &dbf).ok();
}

inline bool create_ndx(const std::string& path, KeyType type, std::uint16_t length,
                       const std::string& expression) {
    std::unique_ptr<File> file;
    std::unique_ptr<NdxFile> ndx;
    IndexInfo info;
    info.expression = expression;
    info.type = type;
    info.key_length = length;
    return open_posix_file(path, true, true, &file).ok() &&
           NdxFile::create(std::move(file), info, &ndx).ok();
}

// The resident area as the machine block provides it: 64 KiB, suitably aligned.
struct ResidentArea {
    // Zeroed once, when the area is made; a second FileManager over the same area finds what the
    // first left there.
    alignas(16) std::uint8_t bytes[64 * 1024] = {};
    MutableBytes span() { return MutableBytes(bytes, sizeof bytes); }
};

}  // namespace qb::engine::testing

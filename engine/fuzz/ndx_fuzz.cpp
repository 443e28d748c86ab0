// Fuzz target for the index reader: any bytes as an .NDX, opened, walked both ways, sought,
// changed and checked.  Every loop is bounded, so a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/index_checker.h"
#include "engine/memory_file.h"
#include "engine/ndx_file.h"

namespace {

using qb::engine::NdxFile;

void walk(NdxFile& index) {
    std::uint32_t rec = 0;
    index.first();
    for (int i = 0; i < 4000 && index.next(&rec).ok(); ++i) {
    }
    index.last();
    for (int i = 0; i < 4000 && index.prev(&rec).ok(); ++i) {
    }
}

void exercise(NdxFile& index, const std::uint8_t* data, std::size_t size) {
    std::string key(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 100));
    std::uint32_t rec = 0;
    walk(index);
    (void)index.seek(key, &rec);
    (void)index.locate(key, 1);
    for (std::uint32_t r = 1; r <= 40; ++r) {
        key.push_back(static_cast<char>(r * 7));
        (void)index.insert(key.substr(r % 9), r);
    }
    for (std::uint32_t r = 1; r <= 40; r += 2) (void)index.remove(key.substr(r % 9), r);
    walk(index);
}

// With a journal: the changes wait for the flush; then the input's bytes act as a journal left
// over the result, which the next open rolls back or drops.
void journalled(const std::uint8_t* data, std::size_t size) {
    using qb::engine::MemoryFile;
    auto disk = std::make_shared<qb::engine::MemoryDisk>();
    auto journal = std::make_shared<qb::engine::MemoryDisk>();
    disk->written.assign(data, data + size);
    std::unique_ptr<NdxFile> index;
    if (NdxFile::open(std::make_unique<MemoryFile>(disk), std::make_unique<MemoryFile>(journal),
                      true, &index)
            .ok()) {
        exercise(*index, data, size);
        (void)index->flush();
        index.reset();
    }
    journal->written.assign(data, data + size);
    if (NdxFile::open(std::make_unique<MemoryFile>(disk), std::make_unique<MemoryFile>(journal),
                      true, &index)
            .ok())
        walk(*index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    journalled(data, size);
    auto disk = std::make_shared<qb::engine::MemoryDisk>();
    disk->written.assign(data, data + size);
    qb::engine::IndexCheckReport report;
    qb::engine::MemoryFile file(disk);
    (void)qb::engine::check_index(file, {100, nullptr}, &report);
    std::unique_ptr<NdxFile> index;
    if (!NdxFile::open(std::make_unique<qb::engine::MemoryFile>(disk), true, &index).ok()) return 0;
    exercise(*index, data, size);
    return 0;
}

// Any bytes as a memo file, with references taken from the input: reads must end in a status or
// a NUL-terminated text inside the buffer, and a write must read back.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dbt_file.h"
#include "engine/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::engine;
    if (size < kMemoReferenceLength) return 0;
    std::string reference(reinterpret_cast<const char*>(data), kMemoReferenceLength);
    auto disk = std::make_shared<MemoryDisk>();
    disk->written.assign(data + kMemoReferenceLength, data + size);
    std::unique_ptr<DbtFile> dbt;
    if (!DbtFile::open(std::make_unique<MemoryFile>(disk), true, &dbt).ok()) return 0;
    std::vector<std::uint8_t> buffer(kMemoBufferBytes);
    std::size_t length = 0;
    dbt->read(reference, buffer, &length);
    if (length >= buffer.size() || buffer[length] != 0) __builtin_trap();
    for (std::uint32_t block = 0; block < 8; ++block) {
        dbt->read(std::to_string(block), buffer, &length);
    }
    std::string text(reinterpret_cast<const char*>(data), size < 3000 ? size : 3000);
    std::string stored;
    if (dbt->write(std::vector<std::uint8_t>(text.begin(), text.end()), &stored).ok()) {
        dbt->read(stored, buffer, &length);
        std::size_t expected = std::strlen(text.c_str());
        if (length != expected || std::memcmp(buffer.data(), text.data(), expected) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}

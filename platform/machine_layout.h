// The fixed layout of the machine block (see machine_block.h).  Private to the platform layer.
#pragma once

#include <cstdint>

#include "platform/machine_block.h"
#include "platform/platform_config.h"
#include "platform/screen_memory.h"

namespace qb::platform::detail {

// Far-heap bookkeeping: block_length[p] is the length in paragraphs of the allocated block that
// starts at paragraph p (0 when none starts there); in_use[p] marks every paragraph of a block.
struct FarHeap {
    std::uint16_t block_length[kFarParagraphs];
    std::uint8_t in_use[kFarParagraphs];
    alignas(16) std::uint8_t paragraphs[kFarParagraphs * 16];
};

struct MachineLayout {
    char magic[8];
    std::uint32_t version;
    std::uint32_t total_size;
    PlatformConfig config;
    ScreenMemory screen;
    alignas(16) std::uint8_t session[kSessionBytes];
    alignas(16) std::uint8_t resident[kResidentBytes];
    alignas(16) std::uint8_t key_script[kKeyScriptBytes];
    alignas(16) FarHeap far;
};

// The block created or attached (asserted in debug builds).
MachineLayout& layout();

}  // namespace qb::platform::detail

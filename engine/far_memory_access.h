// How the engine reaches the programs' far buffers: a segment names a block, the engine reads and
// writes its bytes in place.  The programs' side wires this to the machine block's far heap;
// tests use a map of byte vectors.
#pragma once

#include <cstdint>

#include "records/byte_order.h"

namespace qb::engine {

class FarMemoryAccess {
  public:
    virtual ~FarMemoryAccess() = default;
    // The bytes of the block at segment; empty when the segment is not allocated.
    virtual MutableBytes block(std::uint16_t segment) = 0;
};

}  // namespace qb::engine

// The session record lives in the machine block's session area, so it survives every exec.
#include <cstdint>
#include <new>

#include "platform/session.h"

#include "platform/machine_block.h"

namespace qb::platform {

static_assert(sizeof(SessionRecord) <= kSessionBytes,
              "the session record must fit the machine block's session area");
static_assert(alignof(SessionRecord) <= 8, "the session area is only 8-byte aligned");

SessionRecord& session() {
    // The launcher zero-fills the area and every program reads the same bytes, so this is a view
    // of memory that already holds a record, not the construction of a new one.
    return *std::launder(reinterpret_cast<SessionRecord*>(session_bytes().data()));
}

}  // namespace qb::platform

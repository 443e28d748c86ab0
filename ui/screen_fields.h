// The three screen fields of the session record that every screen primitive receives.
//
// On the PC they chose the video segment, the CRT status port and whether writes had to wait for
// vertical retrace.  Here the screen is the machine block's screen memory, so the segment and the
// port select nothing and adapter type 1's retrace blanking has no counterpart: the primitives
// keep the fields in their signatures, so that callers pass the session's values as they always
// did, and write at once whatever the adapter type.  The adapter type still selects the cursor
// cell height (ui/cursor.h).
#pragma once

#include <cstdint>

#include "records/session_record.h"

namespace qb::ui {

struct ScreenFields {
    std::int16_t adapter_type = 0;
    std::uint16_t segment = 0;
    std::uint16_t status_port = 0;
};

// The screen fields of the session record.
ScreenFields screen_fields_of(const SessionRecord& record);
// The screen fields of this program's session.
ScreenFields screen_fields();

}  // namespace qb::ui

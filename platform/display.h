// The display backend that shows screen memory: a real terminal, or nothing (headless).
#pragma once

namespace qb::platform {

// Shows what changed in screen memory.  Cheap when nothing changed; screen primitives call
// display_touched() after each write so that long runs still show progress (at most every ~16 ms).
void display_flush();
void display_touched();

}  // namespace qb::platform

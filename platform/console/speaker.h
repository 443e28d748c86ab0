// The PC speaker.  A tone lasts `units` of about one millisecond each; the headless backend
// records every tone so tests can tell a beep, a buzz and a click apart.
#pragma once

namespace qb::console {

void tone(int frequency, int units);

}  // namespace qb::console

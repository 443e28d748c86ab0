// Where tones go.  A headless session appends each tone to the sound log ("frequency units"
// lines), so session tests tell the beep (1000 30), the low buzz (100 15) and the click (4000 5)
// apart.  On a terminal the beep and the buzz ring the bell (or flash the screen); the click,
// shorter than kShortestBell units, is silent.
#pragma once

#include <memory>
#include <string>

#include "platform/console/console_backends.h"
#include "platform/platform_config.h"

namespace qb::console {

inline constexpr int kShortestBell = 10;

// An empty path keeps the tones in memory (take_sounds).
std::unique_ptr<SoundSink> make_sound_log(const std::string& path);
std::unique_ptr<SoundSink> make_terminal_bell(platform::BellMode mode);

}  // namespace qb::console

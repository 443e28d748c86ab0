// What the escape sequences of terminals mean as PC keys: the tables behind KeyDecoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qb::console {

// Modifier bits as xterm counts them (its parameter is 1 + these bits).
inline constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4;

// The key of `CSI parameters final` (final '~', '^', '$', '@' or a letter), with `extra`
// modifiers (kAlt when an ESC came first); empty when the sequence is not a key we know.
std::string csi_key(std::string_view parameters, char final, unsigned extra);
// The key of `SS3 parameters final`; empty when unknown.
std::string ss3_key(std::string_view parameters, char final, unsigned extra);
// The Linux console's `CSI [ letter` (F1-F5); empty when unknown.
std::string linux_fkey(char letter, unsigned extra);
// Alt plus an ordinary byte (ESC then the byte); empty when the PC has no such key.
std::string alt_key(std::uint8_t byte);

}  // namespace qb::console

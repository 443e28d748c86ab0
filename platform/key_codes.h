// Key strings of the PC keyboard: an ordinary key is its character; an extended key is a zero
// character followed by its BIOS scan code.  Every backend (terminal, key script) produces these.
#pragma once

#include <string>
#include <string_view>

namespace qb::platform::keys {

inline std::string extended(unsigned char scan) {
    return std::string(1, '\0') + char(scan);
}

inline constexpr unsigned char kScanF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr unsigned char kScanHome = 0x47;
inline constexpr unsigned char kScanUp = 0x48;
inline constexpr unsigned char kScanPageUp = 0x49;
inline constexpr unsigned char kScanLeft = 0x4B;
inline constexpr unsigned char kScanRight = 0x4D;
inline constexpr unsigned char kScanEnd = 0x4F;
inline constexpr unsigned char kScanDown = 0x50;
inline constexpr unsigned char kScanPageDown = 0x51;
inline constexpr unsigned char kScanInsert = 0x52;
inline constexpr unsigned char kScanDelete = 0x53;
inline constexpr unsigned char kScanShiftTab = 0x0F;
inline constexpr unsigned char kScanAltE = 0x12;
inline constexpr unsigned char kScanAltF10 = 0x71;
inline constexpr unsigned char kScanCtrlLeft = 0x73;
inline constexpr unsigned char kScanCtrlRight = 0x74;
inline constexpr unsigned char kScanCtrlEnd = 0x75;
inline constexpr unsigned char kScanCtrlPageDown = 0x76;
inline constexpr unsigned char kScanCtrlHome = 0x77;
inline constexpr unsigned char kScanCtrlPageUp = 0x84;

inline std::string f(int n) {
    return extended(static_cast<unsigned char>(kScanF1 + n - 1));
}

inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
inline constexpr char kTab = 9;
inline constexpr char kBackspace = 8;
inline constexpr char kClearField = 127;  // Ctrl-Backspace on the PC

}  // namespace qb::platform::keys

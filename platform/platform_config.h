// How this session's platform is set up: filled once by the launcher into the machine block and
// read by every program at start.  Fixed layout, no pointers.
#pragma once

#include <cstdint>

#include "records/fixed_string.h"

namespace qb::platform {

inline constexpr int kMaxDrives = 8;

struct DriveMapping {
    char letter = 0;              // 'A'..'Z'; 0 = unused entry
    std::uint8_t read_only = 0;   // writes give error 70
    FixedString<512> host_root;   // absolute host directory the drive's root maps to
    FixedString<64> current_dir;  // DOS form, no drive, no leading backslash, e.g. "DATA\"
};

enum class BellMode : std::uint8_t { off = 0, bell = 1, visual = 2 };

struct PlatformConfig {
    DriveMapping drives[kMaxDrives];
    char current_drive = 'C';
    std::uint8_t headless = 0;  // no terminal: screen memory is the only output
    std::uint8_t monochrome = 0;
    BellMode bell = BellMode::bell;
    FixedString<512> key_script;   // host path of a key script; empty = real keyboard
    FixedString<512> screen_dump;  // host path written with the last screen at session end
    FixedString<512> sound_log;    // host path; each tone appended as "frequency units\n"
    FixedString<512> program_dir;  // host directory of the program files
    std::uint8_t fixed_time_set = 0;
    std::int64_t fixed_time = 0;         // wall time as seconds since 1970 read as UTC
    std::int64_t fixed_time_origin = 0;  // host seconds at session start; 0 = frozen
    FixedString<512> printer_target;     // host file, or "|lp" style command name (no shell)
    FixedString<16> running_program;     // set by start_program; the launcher names it on a crash
    // 1: the printer target takes text (--printer-text utf8): the printing programs send the
    // code page 437 characters from 128 up as UTF-8 and CR LF as LF; 0: bytes as produced.
    std::uint8_t printer_utf8 = 0;
};

// The configuration in the attached machine block.
PlatformConfig& platform_config();

}  // namespace qb::platform

// The machine block: the one shared memory region that outlives every program of a session.
//
// The launcher creates it as an anonymous memory file; every program maps it at start.  The
// descriptor is inherited across exec and its number travels in the environment variable
// QB_MACHINE_FD.  Nothing inside is a pointer, only offsets, so any process may map it anywhere.
//
// Layout (offsets from the start of the block, all fixed):
//   header         magic "QBMACHN1", version, total size
//   config         PlatformConfig (drive map, current drive and directories, headless, key
//                  script, screen dump, sound log, program folder, clock, printer target)
//   screen         ScreenMemory (25 x 80 cells, cursor)
//   session        kSessionBytes opaque bytes; the framework places its SessionRecord here
//   fm_resident    kResidentBytes opaque bytes; the file manager keeps its open-file table here
//   key_script     state of a scripted keyboard (position in the script), kKeyScriptBytes
//   far_heap       kFarParagraphs x 16 bytes, addressed by 16-bit segments (see far_memory.h)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/screen_memory.h"

namespace qb::platform {

inline constexpr char kMachineMagic[8] = {'Q', 'B', 'M', 'A', 'C', 'H', 'N', '1'};
inline constexpr std::uint32_t kMachineVersion = 1;
inline constexpr std::size_t kSessionBytes = 64 * 1024;
inline constexpr std::size_t kResidentBytes = 64 * 1024;
inline constexpr std::size_t kKeyScriptBytes = 4 * 1024;
inline constexpr std::size_t kFarParagraphs = 24 * 1024;  // 384 KiB of far memory
inline constexpr const char* kMachineFdVariable = "QB_MACHINE_FD";

// Creates a fresh zero-filled block in this process (the launcher, and unit tests).  The
// descriptor is left inheritable.  Returns false with a reason on failure.
bool create_machine_block(std::string* error);

// Maps the block handed down by the parent program.  Returns false with a one-line reason
// ("no machine block: ...") when the variable is missing, the descriptor is bad, or the header's
// magic, version or size do not match.
bool attach_machine_block(std::string* error);

// After create_machine_block or attach_machine_block succeeded (asserted in debug builds).
ScreenMemory& screen_memory();
std::span<std::uint8_t, kSessionBytes> session_bytes();
std::span<std::uint8_t, kResidentBytes> resident_bytes();
std::span<std::uint8_t, kKeyScriptBytes> key_script_bytes();
// The far heap's bookkeeping and paragraphs; far_memory.h is the interface to use.
std::span<std::uint8_t> far_heap_bytes();
int machine_block_fd();

}  // namespace qb::platform

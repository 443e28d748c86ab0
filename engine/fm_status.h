// The file manager's numeric statuses, as every program's status check sees them.  Statuses 0
// and 8 are success; the rest name a failure whose detail code says exactly what went wrong (the
// table in detail_codes.h gives the status of each detail code).
//
//   0   done
//   1   unusable request: bad file number or slot, buffer not bound, file read-only ...
//   2   the file is not a data file we can use
//   3   record number outside 1..count
//   4   the operating system could not open the file
//   5   a read failed, or the bytes read contradict the format
//   6   a write or a commit (sync) failed
//   7   the (key, record) entry is not in the index, or the cursor is on no entry
//   8   seek: no exact match, the cursor is on the next greater key
//   9   no further entry; seek: every key is smaller
//   10  not an index file / not a memo file we can use
//   11  no earlier entry
//   12  a limit was reached: 65 535 records, a memo longer than the memo buffer
#pragma once

#include <cstdint>

namespace qb::engine {

inline constexpr std::uint16_t kFmOk = 0;
inline constexpr std::uint16_t kFmInvalid = 1;
inline constexpr std::uint16_t kFmNotDataFile = 2;
inline constexpr std::uint16_t kFmOutOfRange = 3;
inline constexpr std::uint16_t kFmCannotOpen = 4;
inline constexpr std::uint16_t kFmReadFailed = 5;
inline constexpr std::uint16_t kFmWriteFailed = 6;
inline constexpr std::uint16_t kFmNoEntry = 7;
inline constexpr std::uint16_t kFmNextGreater = 8;
inline constexpr std::uint16_t kFmAtEnd = 9;
inline constexpr std::uint16_t kFmNotOtherFile = 10;
inline constexpr std::uint16_t kFmAtStart = 11;
inline constexpr std::uint16_t kFmLimit = 12;

// The error location word: bits 0-3 the error class (1..5), bits 4-7 the item within the
// class, high byte the file kind.
inline constexpr int kFmDataFile = 1;
inline constexpr int kFmIndexFile = 2;

constexpr std::uint16_t fm_location(int error_class, int item, int file_kind) {
    return static_cast<std::uint16_t>((error_class & 0x0F) | ((item & 0x0F) << 4) |
                                      ((file_kind & 0xFF) << 8));
}

}  // namespace qb::engine

// The system's error numbers, one name each: those of DOS that the platform reports, and the
// runtime's own few that the last-resort error report names.  Callers show them through the error
// report's table (framework/error_report.h) or test them in their own handling.
#pragma once

namespace qb::platform {

inline constexpr int kDosOk = 0;

// The runtime's own numbers.
inline constexpr int kErrorNumericOverflow = 6;
inline constexpr int kErrorOutOfMemory = 7;
inline constexpr int kErrorOutOfStringSpace = 14;
inline constexpr int kErrorOutOfPaper = 27;

// DOS.
inline constexpr int kDosNoMoreFiles = 18;  // find_next after the last match
inline constexpr int kDosDeviceTimeout = 24;
inline constexpr int kDosDeviceFault = 25;
inline constexpr int kDosBadName = 52;  // a bad file name, or a file number that is not open
inline constexpr int kDosFileNotFound = 53;
inline constexpr int kDosIoError = 57;
inline constexpr int kDosFileExists = 58;
inline constexpr int kDosDiskFull = 61;
inline constexpr int kDosReadPastEnd = 62;
inline constexpr int kDosBadPosition = 63;   // a seek before the start of a file
inline constexpr int kDosTooManyFiles = 67;  // also: the directory is full
inline constexpr int kDosWriteProtected = 70;
inline constexpr int kDosDiskNotReady = 71;  // also: a drive letter that is not mapped
inline constexpr int kDosMediaError = 72;
inline constexpr int kDosAccessError = 75;  // path or file access error
inline constexpr int kDosPathNotFound = 76;

// The DOS number for a failed host call's errno.  `missing` is what ENOENT means at the call
// site (53 for the file itself, 76 for a directory on the way).
int dos_error_from_errno(int error_number, int missing = kDosFileNotFound);

}  // namespace qb::platform

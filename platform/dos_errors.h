// The DOS error numbers the platform reports.  Callers show them through the error table of the
// last-resort handler or test them in their own handling (52, 53 and 58 in particular).
#pragma once

namespace qb::platform {

inline constexpr int kDosOk = 0;
inline constexpr int kDosNoMoreFiles = 18;  // find_next after the last match
inline constexpr int kDosDeviceTimeout = 24;
inline constexpr int kDosDeviceFault = 25;
inline constexpr int kDosBadFileNumber = 52;  // shared with "bad file name", as in BASIC
inline constexpr int kDosBadName = 52;
inline constexpr int kDosFileNotFound = 53;
inline constexpr int kDosIoError = 57;
inline constexpr int kDosFileExists = 58;
inline constexpr int kDosDiskFull = 61;
inline constexpr int kDosReadPastEnd = 62;
inline constexpr int kDosBadPosition = 63;  // a seek before the start of a file
inline constexpr int kDosTooManyFiles = 67;
inline constexpr int kDosWriteProtected = 70;
inline constexpr int kDosDiskNotReady = 71;  // also: a drive letter that is not mapped
inline constexpr int kDosAccessError = 75;
inline constexpr int kDosPathNotFound = 76;

// The DOS number for a failed host call's errno.  `missing` is what ENOENT means at the call
// site (53 for the file itself, 76 for a directory on the way).
int dos_error_from_errno(int error_number, int missing = kDosFileNotFound);

}  // namespace qb::platform

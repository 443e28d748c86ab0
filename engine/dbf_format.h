// The dBASE III data file (.DBF), as this engine reads and writes it.
//
// File layout:
//   offset          size  meaning
//   0               32    file header (below)
//   32 + 32*i       32    field descriptor i (below), i = 0 .. n-1
//   32 + 32*n       1     0x0D, end of the descriptors (we also accept 0x00, or none when the
//                         header length ends exactly after the last descriptor)
//   ..H-1                 optional padding covered by the header length
//   H + (r-1)*R     R     record r (1-based): flag byte, then each field's bytes in order
//   H + N*R         1     0x1A end-of-file marker (not required when reading)
//
// File header:
//   off  size  meaning
//   0    1     version: 0x03 plain, 0x83 with a .DBT memo file (0x02 is dBASE II: refused)
//   1    1     year of last update - 1900 (a reader maps y < 80 to 2000 + y)
//   2    1     month 1..12
//   3    1     day 1..31
//   4    4     record count N, deleted records included (u32)
//   8    2     header length H = offset of record 1 (u16)
//   10   2     record length R = 1 + sum of field widths (u16; larger values are tolerated)
//   12   17    reserved, zero
//   29   1     language driver: we write 0x01 (code page 437)
//   30   2     reserved, zero
//
// Field descriptor:
//   off  size  meaning
//   0    11    name, ASCII, NUL padded (bytes after the first NUL are ignored)
//   11   1     type letter C N D L M
//   12   4     data address: ignored when read, written as 0
//   16   1     width
//   17   1     decimal count (N only)
//   18   14    reserved, ignored when read, written as 0
//
// Record flag byte: '*' = deleted; a space = live; any other byte is read as live (with the
// odd-flag warning).
#pragma once

#include <cstdint>

namespace qb::engine::dbf {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::uint8_t kVersionPlain = 0x03;
inline constexpr std::uint8_t kVersionMemo = 0x83;
inline constexpr std::uint8_t kVersionDbase2 = 0x02;
inline constexpr std::uint8_t kHeaderEnd = 0x0D;
inline constexpr std::uint8_t kFileEnd = 0x1A;
inline constexpr std::uint8_t kLive = ' ';
inline constexpr std::uint8_t kDeleted = '*';
inline constexpr std::uint8_t kCodePage437 = 0x01;

inline constexpr std::size_t kOffVersion = 0;
inline constexpr std::size_t kOffYear = 1;
inline constexpr std::size_t kOffCount = 4;
inline constexpr std::size_t kOffHeaderLength = 8;
inline constexpr std::size_t kOffRecordLength = 10;
inline constexpr std::size_t kOffLanguage = 29;

inline constexpr std::size_t kOffFieldType = 11;
inline constexpr std::size_t kOffFieldWidth = 16;
inline constexpr std::size_t kOffFieldDecimals = 17;
inline constexpr std::size_t kFieldNameBytes = 11;

// dBASE III limits; files beyond them are read but not written.
inline constexpr std::size_t kMaxFields = 128;
inline constexpr std::size_t kMaxRecordLength = 4000;

}  // namespace qb::engine::dbf

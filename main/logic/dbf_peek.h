// What the detailed Database Directory shows of a data file, from its first eight bytes, read as a
// plain file (the file manager is not asked: the file need not be the current database).
//
// Header bytes used here (dBASE III; every byte is untrusted):
//   offset  size  meaning
//        0     1  version: 3, or 0x83 with a memo file; 2 = the older dBase II format
//        1     3  last update: year since 1900 (below 80: since 2000), month, day
//        4     4  record count, low byte first
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qb::qxmain {

inline constexpr std::size_t kDbfPeekBytes = 8;

enum class DbfKind {
    ours,        // version 3 or 0x83
    dbase2,      // version 2
    foreign,     // any other version byte
    unreadable,  // shorter than eight bytes, or the file could not be read
};

struct DbfPeek {
    DbfKind kind = DbfKind::unreadable;
    std::uint32_t record_count = 0;
    std::uint8_t year = 0;  // since 1900
    std::uint8_t month = 0;
    std::uint8_t day = 0;
};

DbfPeek peek_dbf_header(std::span<const std::uint8_t> head);

// The texts of a detailed directory line from column 29 on.
struct DetailTexts {
    bool is_warning = false;  // shown in message normal instead of screen normal
    std::string count;        // right-aligned in 10 characters (column 29), or the warning
    std::string last_update;  // "MM/DD/YYYY" (column 47); empty with a warning
};

DetailTexts detail_texts(const DbfPeek& peek);

}  // namespace qb::qxmain

// The open database: what every program knows about the current data file, its indexes and its
// far buffers.  A plain record of fixed layout; it travels inside the SessionRecord.
#pragma once

#include <cstdint>

#include "records/fixed_string.h"

namespace qb {

inline constexpr int kMaxFields = 128;
inline constexpr int kMaxIndexes = 5;
inline constexpr int kMaxCompiledFormula = 1024;  // bytes of one compiled key expression

struct FieldDef {
    FixedString<11> name;  // upper case
    char type = 0;         // 'C', 'N', 'D', 'L' or 'M'
    std::uint8_t width = 0;
    std::uint8_t decimals = 0;
};

// Index flags.
inline constexpr std::uint16_t kIndexUnique = 1;      // check uniqueness on save
inline constexpr std::uint16_t kIndexConfirmDup = 2;  // a duplicate may be accepted after asking
inline constexpr std::uint16_t kIndexOption = 4;      // handed to fm_set_index_option
inline constexpr std::uint16_t kIndexDateKey = 8;     // key type is D

struct IndexDef {
    FixedString<8> name;  // file name without extension; empty ends the list
    FixedString<kMaxCompiledFormula> compiled_key;
    char key_type = 0;  // 'C', 'N' or 'D'
    std::uint16_t key_length = 0;
    std::uint16_t flags = 0;
    std::uint16_t key_segment = 0;
};

struct DatabaseState {
    FixedString<2> drive;       // "C:"
    FixedString<64> directory;  // empty or ending in a backslash
    FixedString<8> name;        // empty = no database
    std::uint16_t record_count = 0;
    std::uint16_t field_count = 0;
    std::uint16_t record_length = 0;
    std::uint16_t current_record = 0;   // 0 = none
    FieldDef fields[kMaxFields + 1];    // 1-based; entry 0 unused
    IndexDef indexes[kMaxIndexes + 1];  // 1-based; entry 0 unused
    std::uint16_t index_count = 0;
    std::uint16_t primary_index = 0;  // 0 = record-number order
    std::uint16_t memo_flag = 0;
    std::int16_t search_list_flag = 0;
    std::uint16_t field_table_segment = 0;
    std::uint16_t record_segment = 0;
    std::uint16_t memo_segment = 0;
    std::uint16_t scratch_segment = 0;
};

}  // namespace qb

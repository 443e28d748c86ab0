// The file manager's resident table: which files are open under which numbers, the descriptors
// that stay open across exec, the far buffers bound to them and the index cursors.  It lives in
// the machine block's resident area, so the next program finds every file where the previous
// one left it.  Plain, fixed layout, no pointers.
//
// Lifecycle of a slot: closed (open = 0) -> open (descriptor valid, buffers may be bound) ->
// closed again by a close operation or by shutdown.  A program that starts finds open slots and
// re-attaches to their descriptors on first use; nothing in the table refers to the program
// that opened them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/ndx_file.h"

namespace qb::engine {

inline constexpr int kDataFiles = 2;  // the programs use data file 0
inline constexpr int kMemoFiles = 2;  // the programs use memo file 0
inline constexpr int kIndexSlots = 5;
inline constexpr std::size_t kResidentPathBytes = 256;
inline constexpr char kResidentMagic[8] = {'Q', 'B', 'F', 'M', 'T', 'A', 'B', '1'};

struct ResidentFile {
    std::uint8_t open = 0;
    std::uint8_t writable = 0;
    std::int32_t descriptor = -1;
    std::uint16_t segment = 0;           // record, memo or key buffer bound to it (0 = none)
    char path[kResidentPathBytes] = {};  // host path, for messages
};

struct ResidentIndex {
    ResidentFile file;
    std::int32_t journal = -1;    // descriptor of the index's journal (ndx_journal.h), -1: none
    std::uint8_t option = 0;      // the flag of fm_set_index_option, kept for the slot
    std::uint8_t no_journal = 0;  // 1: none can be had, the index is written through
    std::uint8_t stale = 0;       // found older than its data file (index_out_of_date)
    CursorState cursor;
};

struct ResidentError {
    std::uint16_t status = 0;
    std::uint16_t detail = 0;
    std::uint16_t aux = 0;       // the operation number of the call that set the detail
    std::uint16_t location = 0;  // fm_location(class, item, file kind)
};

struct ResidentTable {
    char magic[8] = {};
    std::uint32_t version = 1;
    ResidentFile data[kDataFiles];
    ResidentFile memo[kMemoFiles];
    ResidentIndex index[kIndexSlots];
    ResidentError last;
};
static_assert(std::is_trivially_copyable_v<ResidentTable>);
static_assert(sizeof(ResidentTable) <= 64 * 1024);

}  // namespace qb::engine

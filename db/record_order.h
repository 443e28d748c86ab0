// Record order: the three orders records are visited in (record number, the primary index, the
// search list QXSEARCH left), the display mode that hides deleted or undeleted records, and the
// step to the next visible record.
//
// Search list file, name.SLT: 2-byte records (16-bit little-endian); record 1 is the count n of
// entries, records 2 .. n+1 the record numbers in list order.  A list position is the 1-based
// record of the file, so the entries are positions 2 .. n+1.
//
// The search-list flag is session().search_list_state (mirrored in database.search_list_flag):
// 0 no search list, -1 a list file exists but is not in use, 1 in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb::db {

// Display modes (session().display_mode).
inline constexpr std::int16_t kDisplayAll = 1;
inline constexpr std::int16_t kDisplayNotDeleted = 2;
inline constexpr std::int16_t kDisplayDeleted = 3;

enum class Access : int {
    search_list = 0,
    record_number = 1,
    index_forward = 2,
    index_backward = 3
};

// Results of a step.
inline constexpr int kStepFound = 0;
inline constexpr int kStepBeginning = -1;
inline constexpr int kStepEnd = 1;
inline constexpr int kStepInterrupted = 2;

// Data drive + data directory + database name + ".SLT" / ".WLT" (the work copy of a search run).
std::string search_list_path();
std::string work_list_path();

// Reads the whole search list: false when it is missing, unreadable, or shorter than its count
// says.  Shows nothing.
bool read_search_list(std::vector<std::uint16_t>* entries);

// The "Select Primary Index" menu: record number, each index by its key expression, and the search
// list when one exists.  Sets the primary index and the search-list flag; false on Esc (nothing
// changed).  The main-menu key leaves for the main menu.
bool choose_primary_index();

struct RecordOrder {
    Access access = Access::record_number;
    int direction = 1;                // +1 forward, -1 back
    std::uint32_t list_position = 1;  // search list: 1 = before the first entry
    std::vector<std::uint16_t> list;  // the open search list's entries
    bool quiet = false;               // Hop or Locate runs: no WAIT marker, no fetch message
    bool deleted = false;             // deleted mark of the record the last step read
};

// The access method of the session's current order (search list in use, else the primary index
// by the direction, else record number).
Access order_access(int direction);

// Starts the session's current order: opens the search list when it is in use (on failure the
// message is shown and the program returns to the main menu), else puts the primary index before
// its first entry or the record number at 0.  Direction forward.
void start_order(RecordOrder& order);

// Opens the search list into order (position 1, direction forward, access search_list).  Any
// failure shows "Bad/Missing Search List", waits for a key and returns to the main menu.
void open_search_list(RecordOrder& order);
// That message and the return to the main menu alone.
[[noreturn]] void report_bad_search_list();

// Moves to the next visible record in order.direction: the record is in the record buffer and
// session().database.current_record names it.  Returns kStepFound, kStepBeginning, kStepEnd, or
// kStepInterrupted when Space ended a skip over hidden records (the display mode is then All).
int step_record(RecordOrder& order);

// The first and the last visible record of the order (direction becomes +1 / -1).
int first_record(RecordOrder& order);
int last_record(RecordOrder& order);

// Row 25 "Display mode  : All, Not deleted or Deleted": A, N or D sets the mode and the database's
// settings file is rewritten.  Esc keeps the mode.  True when the mode changed.
bool choose_display_mode();

}  // namespace qb::db

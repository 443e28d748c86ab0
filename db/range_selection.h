// Range selection: before a program works through many records (a search, a report, a run of
// labels) the user chooses which records, in the current record order (db/record_order.h): the
// display mode to apply, the direction, and the starting and ending record or key.  select_range
// shows the range screen; next_in_range then hands the records over one by one.
//
//   RangeState range;
//   if (!select_range(range)) return;             // Esc
//   while (next_in_range(range) == 0) { ... }     // record buffer + database.current_record
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/record_order.h"
#include "platform/session.h"

namespace qb::db {

// How many records a run steps between looks at the keyboard (Esc, Space).
inline constexpr std::uint32_t kKeyCheckStep = 16;

// The keyboard as a run through the records looks at it: at the first record and every
// kKeyCheckStep after (microseconds apart), and at each record while keys are coming in, so that
// keys typed ahead are taken one a record.
class RunKeys {
  public:
    // Whether a key is waiting, asked only when due; call once per record.
    bool key_waiting();

  private:
    std::uint32_t records_ = 0;
    bool coming_ = false;  // a key was waiting when last asked
};

struct RangeState {
    Access access = Access::record_number;
    int direction = 1;       // +1 forward, -1 reverse
    int mode = kDisplayAll;  // kDisplayAll, kDisplayNotDeleted, kDisplayDeleted
    std::uint16_t start_record = 1;
    std::uint16_t end_record = 0;
    std::string start_key, end_key;  // natural key texts (index order only)
    bool inverted = false;           // the primary index's key uses INVERT
    bool end_reached = false;        // the record just delivered was the range's last
    std::uint32_t visited = 0;       // records delivered (and skipped) so far
    RunKeys keys;                    // the run's looks for Esc
    int field_cursor = 0;            // 0 mode, 1 direction, 2 start, 3 end

    // Position while stepping.
    std::uint16_t current_record = 0;  // record number order
    std::vector<std::uint16_t> list;   // search list entries
    std::int64_t list_position = 0;    // next entry to read (0-based), search list order
    bool deleted = false;              // deleted mark of the record delivered
};

// Shows the range screen.  True when the user accepted it with F10 (the range is then positioned
// before its first record), false on Esc.  F9 changes the primary index and starts the screen
// afresh.  The main-menu key leaves for the main menu.
bool select_range(RangeState& range);

// Delivers the next record of the range into the record buffer and sets
// session().database.current_record.  0 when a record was delivered; nonzero when the range is
// finished: end passed, order exhausted, Esc waiting, or a file-manager failure (shown in the
// error box).
int next_in_range(RangeState& range);

// The steps of select_range, for callers that run a range without the screen and for tests.
// The defaults of a freshly opened screen (order of the session, whole file or index or list).
void default_range(RangeState& range);
// Positions the range before its first record (what F10 does).  A missing or bad search list
// shows "Bad/Missing Search List" and returns to the main menu.
void position_range(RangeState& range);
// True when, in the chosen direction, the start lies beyond the end (the screen's warning).
bool range_warning(const RangeState& range);

}  // namespace qb::db

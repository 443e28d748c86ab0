// Saving a record from the entry screen, with every index kept in step with the data file.
//
// The uniqueness check runs first and touches nothing.  The save itself is all or nothing: each
// step that changes a file (an index entry removed or inserted, the record written or appended)
// records how to take it back, and when a later step fails the earlier ones are taken back in
// reverse order before the failure is reported, so no index is left disagreeing with the record
// that was really stored.  Only changed keys are removed and inserted.
//
//   CHANGE  remove the old keys that changed, write the record, commit the data file, insert the
//           new keys, commit each index
//   ENTER   insert the keys under the record number the append will give, append the record,
//           commit the data file, commit each index (nothing reaches an index file before the
//           data file holds the record)
//
// In CHANGE a failing commit is taken back like any other step.  In ENTER the record is in the
// data file once its commit is done: a later failing index commit is reported (Re-try commits
// again) but not taken back.  The commits are left out when the session defers them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/index_keys.h"
#include "records/database_state.h"

namespace qb::view {

// Keys of indexes 1..5 (entry 0 unused).
using RecordKeys = std::array<db::IndexKey, kMaxIndexes + 1>;

RecordKeys keys_for(const expr::FormulaEnvironment& env);

// The uniqueness check: for each index that asks for unique keys, a seek for the new key.  In
// CHANGE a hit on the record itself, or a key it already had, is no conflict.  A conflict
// shows its message (and, when the index allows it, asks whether to keep the duplicate); false
// refuses the save.
bool keys_unique(const RecordKeys& keys, const RecordKeys* old_keys, std::uint16_t record);

struct SaveOutcome {
    bool saved = false;
    std::uint16_t record = 0;  // the record number written
};

// Called with the record buffer holding the record as read (CHANGE) and the screen values.
// On a failure the status check has run (its Re-try repeats the whole save).
SaveOutcome save_changed_record(const std::vector<std::string>& values, std::uint16_t record,
                                const RecordKeys& keys, const RecordKeys& old_keys);
SaveOutcome save_new_record(const std::vector<std::string>& values, const RecordKeys& keys);

}  // namespace qb::view

/*
 * Saves changed values of the current record without the entry screen. It recomputes calculated
 * fields, derives the old keys from the record buffer and the new ones from the values, checks
 * them, and hands both sets to save_changed_record. The old keys must be computed first, because
 * the save overwrites the buffer they come from.
 */
#include "view/record_rewrite.h"

#include "db/index_keys.h"
#include "platform/session.h"
#include "view/record_save.h"
#include "view/record_values.h"

namespace qb::view {

bool rewrite_record(ViewSession& v, std::vector<std::string> values, bool* primary_moved) {
    recompute_calculated(v.fields, v.rules, v.form, v.data_fields, v.record, v.deleted, &values);
    db::RecordEnvironment as_read;
    as_read.set_record(v.record, v.deleted);
    const RecordKeys old_keys = keys_for(as_read);
    ScreenValuesEnvironment env(v.fields, values, v.record, v.deleted);
    const RecordKeys keys = keys_for(env);
    const DatabaseState& database = platform::session().database;
    for (int k = 1; k <= database.index_count && k <= kMaxIndexes; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A key that could not be computed before either is let through, since the record was not
        // in that index.
        if (keys[i].error != 0 && old_keys[i].error == 0) return false;  // it would leave an index
    }
    if (!keys_unique(keys, &old_keys, v.record)) return false;
    const SaveOutcome outcome = save_changed_record(values, v.record, keys, old_keys);
    if (!outcome.saved) return false;
    // When there is no primary index this is 0, and the test below stops before it compares keys.
    // The flag is written only after a successful save, so the caller sets it beforehand.
    const auto primary = static_cast<std::size_t>(database.primary_index);
    *primary_moved = platform::session().database.primary_index != 0 &&
                     platform::session().search_list_state != 1 &&
                     keys[primary].comparison != old_keys[primary].comparison;
    v.saved_any = true;
    platform::session().handover_code = 0;
    return true;
}

}  // namespace qb::view

/*
 * Checks index keys and saves a changed or new record together with its index entries. Callers get
 * the keys from keys_for, have keys_unique settle duplicates, and then call one of the two save
 * functions. Each of those drives a SaveSteps object, which notes how to undo each completed step.
 * When a step fails, the noted steps are undone in reverse and the user may retry the save from
 * its start. Index numbers count from 1 here, while the file manager's index calls take them from
 * 0.
 */
#include "view/record_save.h"

#include <string_view>

#include "db/file_manager.h"
#include "db/record_buffer.h"
#include "db/status_check.h"
#include "platform/far_memory.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::view {

namespace {

constexpr int kDataFile = 0;

// Bit 1 of the session flags turns off the commits in this code, both after a save and after
// taking one back.
bool deferred_commit() {
    return (platform::session().session_flags & 1) != 0;
}

const IndexDef& index_def(int index) {
    return platform::session().database.indexes[index];
}

// Capped at kMaxIndexes, so loops from 1 to this count do not run past that number of keys.
int index_count() {
    return std::min<int>(platform::session().database.index_count, kMaxIndexes);
}

// The index calls carry no key of their own and work on what was loaded here, so this must run
// directly before each of them. Type C keys are loaded as text, other types as a number.
void load_key(int index, const db::IndexKey& key) {
    if (index_def(index).key_type == 'C') {
        db::load_key_buffer(index, key.comparison);
    } else {
        db::load_key_number(index, key.number);
    }
}

// Two keys that failed with different errors count as different; the save functions therefore test
// the error as well before they touch an index.
bool same_key(const db::IndexKey& a, const db::IndexKey& b) {
    return a.error == b.error && a.comparison == b.comparison;
}

// Status 8 counts as success, as it does when a memo is loaded.
bool failed(int status) {
    return status != 0 && status != 8;
}

// The steps a save has done, and how each is taken back.
class SaveSteps {
  public:
    // Records the opposite step: a removed key is put back by an insert. The entry is noted only
    // when the call succeeded, so take_back does not undo something that never happened.
    int remove(int index, const db::IndexKey& key, std::uint16_t record) {
        return act(Step::insert, index, key, record, [&](int& status) {
            load_key(index, key);
            return db::fm_index_remove(status, index - 1, record);
        });
    }
    int insert(int index, const db::IndexKey& key, std::uint16_t record) {
        return act(Step::remove, index, key, record, [&](int& status) {
            load_key(index, key);
            return db::fm_index_insert(status, index - 1, record);
        });
    }
    int write(const std::vector<std::string>& values, std::uint16_t record) {
        std::string before;
        const DatabaseState& database = platform::session().database;
        // The image must be taken before write_field_values overwrites the buffer. It holds the
        // record as read only if the caller left the buffer that way.
        platform::far_copy_from(database.record_segment, 0, database.record_length, &before);
        db::write_field_values(values);
        int status = 0;
        db::fm_write_record(status, kDataFile, record);
        if (!failed(status)) undo_.push_back({Step::rewrite, 0, db::IndexKey{}, record, before});
        return status;
    }

    // Takes every step back, last first, and commits what that changed.
    void take_back() {
        int status = 0;
        // Reverse order matters. If index 2 changed its key, the steps were remove the old key,
        // write the record, insert the new key; going back removes the new key, rewrites the old
        // image and inserts the old key.
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
            switch (it->kind) {
                case Step::insert:
                    load_key(it->index, it->key);
                    db::fm_index_insert(status, it->index - 1, it->record);
                    break;
                case Step::remove:
                    load_key(it->index, it->key);
                    db::fm_index_remove(status, it->index - 1, it->record);
                    break;
                case Step::rewrite:
                    platform::far_copy_to(platform::session().database.record_segment, 0,
                                          it->image);
                    db::fm_write_record(status, kDataFile, it->record);
                    break;
            }
        }
        // Emptied so that the same object can collect new steps afterwards, as save_new_record
        // does when the record number differs.
        undo_.clear();
        commit_all();
    }

    // The statuses are ignored here: this runs while a failure is being handled, and
    // report_failure reports the original one.
    static void commit_all() {
        if (deferred_commit()) return;
        int status = 0;
        db::fm_commit_data(status, kDataFile);
        for (int k = 1; k <= index_count(); ++k) db::fm_commit_index(status, k - 1);
    }

  private:
    enum class Step { insert, remove, rewrite };
    struct Undo {
        Step kind;
        int index;
        db::IndexKey key;
        std::uint16_t record;
        std::string image;
    };

    // Shared by remove and insert: runs the call and, when it succeeded, notes the step that
    // reverses it with the same index, key and record.
    template <typename Call>
    int act(Step undo_kind, int index, const db::IndexKey& key, std::uint16_t record, Call&& call) {
        int status = 0;
        call(status);
        if (!failed(status)) undo_.push_back({undo_kind, index, key, record, {}});
        return status;
    }

    std::vector<Undo> undo_;
};

// Commits the data file, then each index; the first failing status (0 when all went well).
int commit_without_check() {
    if (deferred_commit()) return 0;
    int status = 0;
    // Stops at the first failure and returns its status without asking the user, so that
    // save_changed_record can take the change back first.
    if (failed(db::fm_commit_data(status, kDataFile))) return status;
    for (int k = 1; k <= index_count(); ++k) {
        if (failed(db::fm_commit_index(status, k - 1))) return status;
    }
    return 0;
}

// Commits the data file, then each index, through the status check.
void commit_saved() {
    if (deferred_commit()) return;
    int status = 0;
    db::checked([&] { return db::fm_commit_data(status, kDataFile); });
    for (int k = 1; k <= index_count(); ++k) {
        db::checked([&] { return db::fm_commit_index(status, k - 1); });
    }
}

// A failed step: everything before it is taken back, then the status check runs.  True when
// the user chose Re-try.
bool report_failure(SaveSteps& steps, int status) {
    // The steps are undone before the user is asked, so no half-done save is left waiting on the
    // question, and a retry begins again from the first step.
    steps.take_back();
    return db::check_status(status) == db::CheckResult::retry;
}

void show_not_unique(int index) {
    ui::beep();
    ui::set_colour(ui::message_normal());
    ui::clear_line(24);
    ui::locate(24, 1);
    ui::print("Key for " + index_def(index).name.str() + " : ");
    ui::set_colour(ui::message_highlight());
    // The expression is cut to 45 characters to leave room on the row for the closing words.
    ui::print(db::index_expression_text(index).substr(0, 45));
    ui::set_colour(ui::message_normal());
    ui::print(" is not unique");
}

// Row 25 after the message: a key press (refused) or the Y/N question.  True keeps the duplicate.
bool duplicate_allowed(int index) {
    // Without the confirm flag the user can only acknowledge the message and the duplicate is
    // refused. With the flag the answer starts at N, and only a yes keeps the duplicate.
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    bool allowed = false;
    if ((index_def(index).flags & kIndexConfirmDup) == 0) {
        ui::press_enter();
    } else {
        ui::set_colour(ui::screen_highlight());
        ui::print("Allow the duplicate key  ");
        allowed = ui::ask_yes_no("N") == ui::kAnswerYes;
    }
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    return allowed;
}

// Seeks the key; true on a hit.  Read and write failures go through the status check.
bool key_found(int index, const db::IndexKey& key) {
    for (;;) {
        load_key(index, key);
        int status = 0;
        std::uint16_t found = 0;
        db::fm_index_seek(status, index - 1, found);
        if (status == 0) return true;
        if (status != 5 && status != 6) return false;
        if (db::check_status(status) != db::CheckResult::retry) return false;
    }
}

}  // namespace

// Fills slots 1 up to the index count; slot 0 is not computed. A key that cannot be computed keeps
// its error, which later steps test.
RecordKeys keys_for(const expr::FormulaEnvironment& env) {
    RecordKeys keys;
    for (int k = 1; k <= index_count(); ++k)
        keys[static_cast<std::size_t>(k)] = db::compute_index_key(k, env);
    return keys;
}

// Pass a null old_keys for a new record. For a changed record, unchanged keys are skipped, and a
// hit counts as a conflict only if it belongs to another record. Several unique indexes can each
// raise the question, and the first refusal ends the check.
bool keys_unique(const RecordKeys& keys, const RecordKeys* old_keys, std::uint16_t record) {
    for (int k = 1; k <= index_count(); ++k) {
        if ((index_def(k).flags & kIndexUnique) == 0) continue;
        const db::IndexKey& key = keys[static_cast<std::size_t>(k)];
        // A key with an error is not entered into the index, so it cannot collide.
        if (key.error != 0) continue;
        // A record that keeps its key conflicts with nothing it did not already share.
        if (old_keys != nullptr && same_key(key, (*old_keys)[static_cast<std::size_t>(k)]))
            continue;
        if (!key_found(k, key)) continue;
        if (old_keys != nullptr) {
            int status = 0;
            std::uint16_t at = 0;
            // Reads which record the seek stopped at; finding the record's own entry is no
            // duplicate.
            db::fm_index_current(status, k - 1, at);
            if (status == 0 && at == record) continue;
        }
        show_not_unique(k);
        if (!duplicate_allowed(k)) return false;
    }
    return true;
}

SaveOutcome save_changed_record(const std::vector<std::string>& values, std::uint16_t record,
                                const RecordKeys& keys, const RecordKeys& old_keys) {
    for (;;) {
        // A new object for each attempt, so a retry does not carry undo steps from the failed one.
        SaveSteps steps;
        int status = 0;
        for (int k = 1; k <= index_count() && !failed(status); ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            // Only indexes whose key changed are touched, and an old key with an error has no
            // entry to remove. The loop also ends at the first failure, which skips the write and
            // the inserts below.
            if (!same_key(keys[i], old_keys[i]) && old_keys[i].error == 0) {
                status = steps.remove(k, old_keys[i], record);
            }
        }
        if (!failed(status)) status = steps.write(values, record);
        for (int k = 1; k <= index_count() && !failed(status); ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            if (!same_key(keys[i], old_keys[i]) && keys[i].error == 0) {
                status = steps.insert(k, keys[i], record);
            }
        }
        // Until both are committed the change may still be taken back whole.
        if (!failed(status)) status = commit_without_check();
        if (failed(status)) {
            if (report_failure(steps, status)) continue;
            return {};
        }
        return {true, record};
    }
}

SaveOutcome save_new_record(const std::vector<std::string>& values, const RecordKeys& keys) {
    for (;;) {
        SaveSteps steps;
        int status = 0;
        std::uint16_t count = 0;
        db::fm_record_count(status, kDataFile, count);
        // The keys go in before the record exists, so its number is predicted: a count of 41 gives
        // 42. At a count of 65535 the sum would wrap to 0, and the next line blocks the save with
        // a failing status.
        const std::uint16_t expected = static_cast<std::uint16_t>(count + 1);
        if (count == 0xFFFF) status = 12;
        for (int k = 1; k <= index_count() && !failed(status); ++k) {
            const db::IndexKey& key = keys[static_cast<std::size_t>(k)];
            if (key.error == 0) status = steps.insert(k, key, expected);
        }
        std::uint16_t appended = 0;
        if (!failed(status)) {
            db::write_field_values(values);
            db::fm_append_record(status, kDataFile, appended);
        }
        if (!failed(status) && appended != expected) {
            // Another writer moved the count: put the keys under the number really given.
            steps.take_back();
            for (int k = 1; k <= index_count() && !failed(status); ++k) {
                const db::IndexKey& key = keys[static_cast<std::size_t>(k)];
                if (key.error == 0) status = steps.insert(k, key, appended);
            }
        }
        if (failed(status)) {
            if (report_failure(steps, status)) continue;
            return {};
        }
        // Unlike in save_changed_record, the commits come after the last point where the steps are
        // taken back; each one goes through the status check by itself.
        commit_saved();
        DatabaseState& database = platform::session().database;
        // The count is only raised, so a higher number already known to the session is kept.
        if (appended > database.record_count) database.record_count = appended;
        return {true, appended};
    }
}

}  // namespace qb::view

#include "view/record_save.h"

#include <string_view>

#include "db/file_manager.h"
#include "db/record_buffer.h"
#include "db/status_check.h"
#include "framework/session_record.h"
#include "platform/far_memory.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::view {

namespace {

constexpr int kDataFile = 0;

bool deferred_commit() {
    return (session().session_flags & 1) != 0;
}

const IndexDef& index_def(int index) {
    return session().database.indexes[index];
}

int index_count() {
    return std::min<int>(session().database.index_count, kMaxIndexes);
}

void load_key(int index, const IndexKey& key) {
    if (index_def(index).key_type == 'C') {
        load_key_buffer(index, key.comparison);
    } else {
        load_key_number(index, key.number);
    }
}

bool same_key(const IndexKey& a, const IndexKey& b) {
    return a.error == b.error && a.comparison == b.comparison;
}

bool failed(int status) {
    return status != 0 && status != 8;
}

// The steps a save has done, and how each is taken back.
class SaveSteps {
  public:
    int remove(int index, const IndexKey& key, std::uint16_t record) {
        return act(Step::insert, index, key, record, [&](int& status) {
            load_key(index, key);
            return fm_index_remove(status, index - 1, record);
        });
    }
    int insert(int index, const IndexKey& key, std::uint16_t record) {
        return act(Step::remove, index, key, record, [&](int& status) {
            load_key(index, key);
            return fm_index_insert(status, index - 1, record);
        });
    }
    int write(const std::vector<std::string>& values, std::uint16_t record) {
        std::string before;
        const DatabaseState& database = session().database;
        platform::far_copy_from(database.record_segment, 0, database.record_length, &before);
        write_field_values(values);
        int status = 0;
        fm_write_record(status, kDataFile, record);
        if (!failed(status)) undo_.push_back({Step::rewrite, 0, {}, record, before});
        return status;
    }

    // Takes every step back, last first, and commits what that changed.
    void take_back() {
        int status = 0;
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
            switch (it->kind) {
                case Step::insert:
                    load_key(it->index, it->key);
                    fm_index_insert(status, it->index - 1, it->record);
                    break;
                case Step::remove:
                    load_key(it->index, it->key);
                    fm_index_remove(status, it->index - 1, it->record);
                    break;
                case Step::rewrite:
                    platform::far_copy_to(session().database.record_segment, 0, it->image);
                    fm_write_record(status, kDataFile, it->record);
                    break;
            }
        }
        undo_.clear();
        commit_all();
    }

    static void commit_all() {
        if (deferred_commit()) return;
        int status = 0;
        fm_commit_data(status, kDataFile);
        for (int k = 1; k <= index_count(); ++k) fm_commit_index(status, k - 1);
    }

  private:
    enum class Step { insert, remove, rewrite };
    struct Undo {
        Step kind;
        int index;
        IndexKey key;
        std::uint16_t record;
        std::string image;
    };

    template <typename Call>
    int act(Step undo_kind, int index, const IndexKey& key, std::uint16_t record, Call&& call) {
        int status = 0;
        call(status);
        if (!failed(status)) undo_.push_back({undo_kind, index, key, record, {}});
        return status;
    }

    std::vector<Undo> undo_;
};

// Commits the data file, then each index, through the status check.
void commit_saved() {
    if (deferred_commit()) return;
    int status = 0;
    checked([&] { return fm_commit_data(status, kDataFile); });
    for (int k = 1; k <= index_count(); ++k) {
        checked([&] { return fm_commit_index(status, k - 1); });
    }
}

// A failed step: everything before it is taken back, then the status check runs.  True when
// the user chose Re-try.
bool report_failure(SaveSteps& steps, int status) {
    steps.take_back();
    return check_status(status) == CheckResult::retry;
}

void show_not_unique(int index) {
    beep();
    set_colour(message_normal());
    clear_line(24);
    locate(24, 1);
    print("Key for " + index_def(index).name.str() + " : ");
    set_colour(message_highlight());
    print(index_expression_text(index).substr(0, 45));
    set_colour(message_normal());
    print(" is not unique");
}

// Row 25 after the message: a key press (refused) or the Y/N question.  True keeps the duplicate.
bool duplicate_allowed(int index) {
    set_colour(screen_normal());
    clear_line(25);
    locate(25, 1);
    bool allowed = false;
    if ((index_def(index).flags & kIndexConfirmDup) == 0) {
        press_enter();
    } else {
        set_colour(screen_highlight());
        print("Allow the duplicate key  ");
        allowed = ask_yes_no("N") == kAnswerYes;
    }
    set_colour(screen_normal());
    clear_line(24);
    clear_line(25);
    return allowed;
}

// Seeks the key; true on a hit.  Read and write failures go through the status check.
bool key_found(int index, const IndexKey& key) {
    for (;;) {
        load_key(index, key);
        int status = 0;
        std::uint16_t found = 0;
        fm_index_seek(status, index - 1, found);
        if (status == 0) return true;
        if (status != 5 && status != 6) return false;
        if (check_status(status) != CheckResult::retry) return false;
    }
}

}  // namespace

RecordKeys keys_for(const FormulaEnvironment& env) {
    RecordKeys keys;
    for (int k = 1; k <= index_count(); ++k)
        keys[static_cast<std::size_t>(k)] = compute_index_key(k, env);
    return keys;
}

bool keys_unique(const RecordKeys& keys, const RecordKeys* old_keys, std::uint16_t record) {
    for (int k = 1; k <= index_count(); ++k) {
        if ((index_def(k).flags & kIndexUnique) == 0) continue;
        const IndexKey& key = keys[static_cast<std::size_t>(k)];
        if (key.error != 0) continue;
        // A record that keeps its key conflicts with nothing it did not already share.
        if (old_keys != nullptr && same_key(key, (*old_keys)[static_cast<std::size_t>(k)]))
            continue;
        if (!key_found(k, key)) continue;
        if (old_keys != nullptr) {
            int status = 0;
            std::uint16_t at = 0;
            fm_index_current(status, k - 1, at);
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
        SaveSteps steps;
        int status = 0;
        for (int k = 1; k <= index_count() && !failed(status); ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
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
        if (failed(status)) {
            if (report_failure(steps, status)) continue;
            return {};
        }
        commit_saved();
        return {true, record};
    }
}

SaveOutcome save_new_record(const std::vector<std::string>& values, const RecordKeys& keys) {
    for (;;) {
        SaveSteps steps;
        int status = 0;
        std::uint16_t count = 0;
        fm_record_count(status, kDataFile, count);
        const std::uint16_t expected = static_cast<std::uint16_t>(count + 1);
        if (count == 0xFFFF) status = 12;
        for (int k = 1; k <= index_count() && !failed(status); ++k) {
            const IndexKey& key = keys[static_cast<std::size_t>(k)];
            if (key.error == 0) status = steps.insert(k, key, expected);
        }
        std::uint16_t appended = 0;
        if (!failed(status)) {
            write_field_values(values);
            fm_append_record(status, kDataFile, appended);
        }
        if (!failed(status) && appended != expected) {
            // Another writer moved the count: put the keys under the number really given.
            steps.take_back();
            for (int k = 1; k <= index_count() && !failed(status); ++k) {
                const IndexKey& key = keys[static_cast<std::size_t>(k)];
                if (key.error == 0) status = steps.insert(k, key, appended);
            }
        }
        if (failed(status)) {
            if (report_failure(steps, status)) continue;
            return {};
        }
        commit_saved();
        DatabaseState& database = session().database;
        if (appended > database.record_count) database.record_count = appended;
        return {true, appended};
    }
}

}  // namespace qb::view

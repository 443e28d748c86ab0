/*
 * Adds records to the open database through the file manager, taking each record as a list of
 * ready-made field values. append writes the memo texts first, because the record image holds the
 * references they return, then appends the record and inserts its key into the open indexes. It
 * works through the session's shared memo and record segments, so each step overwrites what the
 * previous one left there. Commits happen in batches, and commit must be called at the end if its
 * result matters.
 */
#include "transfer/screens/current_sink.h"

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/status_check.h"
#include "engine/dbt_file.h"
#include "platform/far_memory.h"
#include "platform/session.h"

namespace qb::transfer {
namespace {

constexpr int kDataFile = 0;
constexpr int kMemoFile = 0;
constexpr std::uint32_t kCommitEvery = 512;

bool failed(int status) {
    return status != 0 && status != 8;
}

}  // namespace

CurrentDatabaseSink::CurrentDatabaseSink() : fields_(fields()) {}

// Commits whatever append left pending. The result is dropped here, so a caller that wants to show
// an error calls commit itself first.
CurrentDatabaseSink::~CurrentDatabaseSink() {
    commit();
}

std::size_t CurrentDatabaseSink::memo_limit() {
    return engine::kMemoBufferBytes - 1;
}

std::vector<engine::DbfField> CurrentDatabaseSink::fields() {
    const DatabaseState& db = platform::session().database;
    std::vector<engine::DbfField> out;
    // Offsets are the running sum of the widths, starting at 0: widths 10, 5 and 8 give offsets 0,
    // 10 and 15. The session's field array counts from 1.
    std::uint16_t offset = 0;
    for (int i = 1; i <= db.field_count && i <= kMaxFields; ++i) {
        engine::DbfField f;
        f.name = db.fields[i].name.str();
        f.type = db.fields[i].type;
        f.width = db.fields[i].width;
        f.decimals = db.fields[i].decimals;
        f.offset = offset;
        offset = static_cast<std::uint16_t>(offset + f.width);
        out.push_back(f);
    }
    return out;
}

std::string CurrentDatabaseSink::append(const std::vector<std::string>& stored) {
    DatabaseState& db = platform::session().database;
    std::string image;
    image.reserve(db.record_length);
    // The values must come in field order, one for each field, and non-memo values must already be
    // padded to their width, since they are simply joined.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const engine::DbfField& f = fields_[i];
        if (f.type != 'M') {
            image += stored[i];
            continue;
        }
        std::string reference(engine::kMemoReferenceLength, ' ');
        if (!stored[i].empty() && db.memo_segment != 0) {
            std::string text = stored[i];
            text.push_back('\0');
            platform::far_copy_to(db.memo_segment, 0, text);
            db::checked([&] {
                int status = 0;
                return db::fm_write_memo(status, kMemoFile, reference);
            });
        }
        image += reference;
    }
    image.resize(db.record_length, ' ');
    platform::far_copy_to(db.record_segment, 0, image);
    std::uint16_t record = 0;
    db::checked([&] {
        int status = 0;
        return db::fm_append_record(status, kDataFile, record);
    });
    if (record == 0) return "The record could not be added";
    if (record > db.record_count) db.record_count = record;
    db::RecordEnvironment env;
    env.set_record(record, false);
    // Indexes count from 1 in the session but from 0 in the file manager, so index 1 goes to
    // number 0. A key that cannot be computed leaves the record out of that index only.
    for (int k = 1; k <= db.index_count && k <= kMaxIndexes; ++k) {
        const db::IndexKey key = db::compute_index_key(k, env);
        if (key.error != 0) continue;
        db::load_key_buffer(k, key.comparison);
        db::checked([&] {
            int status = 0;
            return db::fm_index_insert(status, k - 1, record);
        });
    }
    if (++since_commit_ >= kCommitEvery) return commit();
    return "";
}

std::string CurrentDatabaseSink::commit() {
    if (since_commit_ == 0) return "";
    // Cleared before writing, so that a failed commit is not tried again by the destructor.
    since_commit_ = 0;
    const DatabaseState& db = platform::session().database;
    int status = 0;
    db::fm_commit_data(status, kDataFile);
    if (failed(status)) {
        db::check_status(status);
        return "The records could not be written";
    }
    for (int k = 1; k <= db.index_count && k <= kMaxIndexes; ++k) {
        db::fm_commit_index(status, k - 1);
        if (failed(status)) db::check_status(status);
    }
    return "";
}

}  // namespace qb::transfer

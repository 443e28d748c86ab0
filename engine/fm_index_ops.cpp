// File manager operations on index slots.
#include <algorithm>
#include <cstring>

#include "engine/detail_codes.h"
#include "engine/file_manager.h"
#include "engine/ndx_journal.h"
#include "engine/ndx_open.h"

namespace qb::engine {

std::uint16_t FileManager::open_index(int slot, std::string_view path) {
    begin(FmOp::open_index);
    if (slot < 0 || slot >= kIndexSlots) return usage(kDetailBadSlot, kFmIndexFile);
    close_index(slot);
    begin(FmOp::open_index);
    ResidentIndex& resident = table_->index[slot];
    std::uint16_t read_only = 0;
    NdxJournalSite site;
    Status status = open_descriptor(path, &resident.file, &read_only);
    // A journal can only be created later under a name the table holds whole.
    bool whole_path = path.size() < kResidentPathBytes;
    if (status.ok()) status = find_ndx_journal(files_, std::string(path), read_only == 0, &site);
    if (status.ok() && read_only == 0 && !whole_path && site.handle < 0)
        site.warning = kDetailNoJournal;
    resident.journal = site.handle;
    resident.no_journal = site.warning != 0 ? 1 : 0;
    if (status.ok()) status = attach_index(slot, nullptr);
    if (!status.ok()) {
        close_index_slot(slot);
        return fail_status(status, kFmIndexFile);
    }
    std::uint16_t warning = read_only != 0 ? read_only : site.warning;
    if (index_[slot]->stale_journal()) {
        // Unapplied, and no longer the index's journal: the next change makes a new one, or,
        // when the old one cannot be moved out of its name, the index is written without one.
        files_.close(resident.journal);
        resident.journal = -1;
        warning = kDetailStaleJournal;
        if (read_only == 0 && !set_aside_ndx_journal(files_, std::string(path))) {
            resident.no_journal = 1;
            index_[slot].reset();
            if (Status again = attach_index(slot, nullptr); !again.ok()) {
                close_index_slot(slot);
                return fail_status(again, kFmIndexFile);
            }
        }
    }
    index_[slot]->first();
    save_cursor(slot);
    return warn(warning);
}

// Called by the index when its first flush needs a journal; the descriptor joins the table so
// the next program writes through the same journal.
Status FileManager::create_journal(int slot, std::unique_ptr<File>* out) {
    ResidentIndex& resident = table_->index[slot];
    std::string path(resident.file.path, strnlen(resident.file.path, kResidentPathBytes));
    int handle = -1;
    if (Status s = files_.create_side(ndx_journal_path(path), &handle); !s.ok()) {
        // Nothing was written: the commit fails as a write that may be retried.
        return Status::error(Code::io_error, kDetailWriteFailed,
                             "cannot create the index's journal: " + s.message);
    }
    resident.journal = handle;
    *out = files_.adopt(handle, false);
    return Status::success();
}

std::uint16_t FileManager::close_index(int slot) {
    begin(FmOp::close_index);
    if (slot < 0 || slot >= kIndexSlots) return usage(kDetailBadSlot, kFmIndexFile);
    Status status = index_[slot] ? flush_index(index_[slot].get(), false) : Status::success();
    close_index_slot(slot);
    return status.ok() ? kFmOk : fail_status(status, kFmIndexFile);
}

// Drops the index object and both descriptors.  An empty journal is deleted so that closed
// indexes leave no side file; a journal that still holds a flush stays for the next open.
void FileManager::close_index_slot(int slot) {
    ResidentIndex& resident = table_->index[slot];
    // A flush that failed left changes that must not be written on the way out (their records
    // may not be in the data file): the index stays as the file holds it.
    if (index_[slot] && index_[slot]->pending()) index_[slot]->drop_pending();
    index_[slot].reset();
    read_ahead_file_[slot] = -1;
    std::string path(resident.file.path, strnlen(resident.file.path, kResidentPathBytes));
    if (resident.journal >= 0) {
        if (resident.file.writable)
            files_.remove_side_if_empty(ndx_journal_path(path), resident.journal);
        files_.close(resident.journal);
    }
    close_slot(&resident.file);
    resident = ResidentIndex{};
}

std::uint16_t FileManager::set_key_buffer(int slot, std::uint16_t segment) {
    begin(FmOp::set_key_buffer);
    if (slot < 0 || slot >= kIndexSlots) return usage(kDetailBadSlot, kFmIndexFile);
    if (far_.block(segment).empty()) return usage(kDetailNoKeyBuffer, kFmIndexFile);
    table_->index[slot].file.segment = segment;
    return kFmOk;
}

void FileManager::set_index_option(int slot, std::uint16_t flag) {
    if (slot >= 0 && slot < kIndexSlots) table_->index[slot].option = flag ? 1 : 0;
}

Status FileManager::key_buffer(int slot, NdxFile* ndx, std::string* key) {
    MutableBytes block = far_.block(table_->index[slot].file.segment);
    std::size_t length = ndx->info().key_length;
    if (block.size() < length) {
        return Status::error(Code::invalid, kDetailNoKeyBuffer,
                             "no key buffer of the key length is bound");
    }
    key->assign(reinterpret_cast<const char*>(block.data()), length);
    return Status::success();
}

std::uint16_t FileManager::index_first(int slot) {
    begin(FmOp::index_first);
    NdxFile* ndx = nullptr;
    Status status = attach_index(slot, &ndx);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    ndx->first();
    save_cursor(slot);
    return kFmOk;
}

std::uint16_t FileManager::index_last(int slot) {
    begin(FmOp::index_last);
    NdxFile* ndx = nullptr;
    Status status = attach_index(slot, &ndx);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    ndx->last();
    save_cursor(slot);
    return kFmOk;
}

std::uint16_t FileManager::index_info(int slot, std::uint16_t segment, char* key_type,
                                      std::uint16_t* key_length) {
    begin(FmOp::index_info);
    NdxFile* ndx = nullptr;
    Status status = attach_index(slot, &ndx);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    MutableBytes text = far_.block(segment);
    if (text.empty()) return usage(kDetailNoRecordBuffer, kFmIndexFile);
    text = text.first(std::min<std::size_t>(text.size(), 256));
    std::fill(text.begin(), text.end(), std::uint8_t{' '});
    const std::string& expression = ndx->info().expression;
    std::memcpy(text.data(), expression.data(), std::min(expression.size(), text.size()));
    *key_type = static_cast<char>(ndx->info().type);
    *key_length = ndx->info().key_length;
    return kFmOk;
}

std::uint16_t FileManager::step_index(int slot, bool forward, std::uint16_t* rec) {
    std::uint32_t record = 0;
    // A run through the index steps within a leaf for nearly every record: no walk and no status.
    if (slot >= 0 && slot < kIndexSlots && index_[slot] &&
        index_[slot]->step_in_leaf(forward, &record)) {
        save_cursor(slot);
        *rec = static_cast<std::uint16_t>(std::min<std::uint32_t>(record, 65535));
        stepped_slot_ = slot;
        stepped_record_ = record;
        read_ahead(slot, forward);
        return kFmOk;
    }
    NdxFile* ndx = nullptr;
    Status status = attach_index(slot, &ndx);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    status = forward ? ndx->next(&record) : ndx->prev(&record);
    save_cursor(slot);
    if (status.code == Code::end_of_index) {
        return fail(status, forward ? kFmAtEnd : kFmAtStart, kFmIndexFile);
    }
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    *rec = static_cast<std::uint16_t>(std::min<std::uint32_t>(record, 65535));
    stepped_slot_ = slot;
    stepped_record_ = record;
    read_ahead(slot, forward);
    return kFmOk;
}

void FileManager::read_ahead(int slot, bool forward) {
    const int file = read_ahead_file_[slot];
    if (file < 0 || !data_[file]) return;
    NdxFile& ndx = *index_[slot];
    DbfFile& dbf = *data_[file];
    const int step = forward ? 1 : -1;
    ndx.prefetch_next_leaf(forward);
    dbf.prefetch(ndx.record_ahead(2 * step));
    // The next record was fetched at the step before: its memo references can be read now.
    DbtFile* dbt = file < kMemoFiles ? memo_[file].get() : nullptr;
    if (dbt == nullptr || !dbf.has_memo()) return;
    const std::uint8_t* next = dbf.peek_record(ndx.record_ahead(step));
    if (next == nullptr) return;
    for (const DbfField& field : dbf.fields()) {
        if (field.type == 'M')
            dbt->prefetch({reinterpret_cast<const char*>(next) + 1 + field.offset, field.width});
    }
}

std::uint16_t FileManager::index_next(int slot, std::uint16_t* rec) {
    begin(FmOp::index_next);
    return step_index(slot, true, rec);
}

std::uint16_t FileManager::index_prev(int slot, std::uint16_t* rec) {
    begin(FmOp::index_prev);
    return step_index(slot, false, rec);
}

std::uint16_t FileManager::index_seek(int slot, std::uint16_t* rec) {
    begin(FmOp::index_seek);
    NdxFile* ndx = nullptr;
    std::string key;
    Status status = attach_index(slot, &ndx);
    if (status.ok()) status = key_buffer(slot, ndx, &key);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    std::uint32_t record = 0;
    status = ndx->seek(key, &record);
    save_cursor(slot);
    *rec = static_cast<std::uint16_t>(std::min<std::uint32_t>(record, 65535));
    if (status.ok()) return kFmOk;
    if (status.code == Code::not_found) return kFmNextGreater;
    if (status.code == Code::end_of_index) return fail(status, kFmAtEnd, kFmIndexFile);
    return fail_status(status, kFmIndexFile);
}

std::uint16_t FileManager::read_by_index(int file, int slot, bool forward, std::uint16_t* deleted) {
    DbfFile* dbf = nullptr;
    Status status = attach_data(file, &dbf);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    if (slot >= 0 && slot < kIndexSlots) read_ahead_file_[slot] = file;
    std::uint16_t rec = 0;
    std::uint16_t stepped = step_index(slot, forward, &rec);
    if (stepped != kFmOk) return stepped;
    MutableBytes image;
    status = record_buffer(file, dbf, &image);
    bool is_deleted = false;
    if (status.ok()) status = dbf->read_record(rec, image, &is_deleted);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    *deleted = is_deleted ? 1 : 0;
    return warn(status.detail);
}

std::uint16_t FileManager::read_next_by_index(int file, int slot, std::uint16_t* deleted) {
    begin(FmOp::read_next_by_index);
    return read_by_index(file, slot, true, deleted);
}

std::uint16_t FileManager::read_prev_by_index(int file, int slot, std::uint16_t* deleted) {
    begin(FmOp::read_prev_by_index);
    return read_by_index(file, slot, false, deleted);
}

std::uint16_t FileManager::index_current(int slot, std::uint16_t* rec) {
    begin(FmOp::index_current);
    NdxFile* ndx = nullptr;
    Status status = attach_index(slot, &ndx);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    MutableBytes block = far_.block(table_->index[slot].file.segment);
    if (block.size() < ndx->info().key_length) return usage(kDetailNoKeyBuffer, kFmIndexFile);
    std::string key;
    std::uint32_t record = 0;
    status = ndx->current(&key, &record);
    if (status.code == Code::end_of_index || status.code == Code::not_found) {
        return fail(status, kFmNoEntry, kFmIndexFile);
    }
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    std::memcpy(block.data(), key.data(), std::min(key.size(), block.size()));
    *rec = static_cast<std::uint16_t>(std::min<std::uint32_t>(record, 65535));
    return kFmOk;
}

std::uint16_t FileManager::index_locate(int slot, std::uint16_t rec) {
    begin(FmOp::index_locate);
    NdxFile* ndx = nullptr;
    std::string key;
    Status status = attach_index(slot, &ndx);
    if (status.ok()) status = key_buffer(slot, ndx, &key);
    if (status.ok()) status = ndx->locate(key, rec);
    save_cursor(slot);
    return status.ok() ? kFmOk : fail_status(status, kFmIndexFile);
}

std::uint16_t FileManager::index_insert(int slot, std::uint16_t rec) {
    begin(FmOp::index_insert);
    NdxFile* ndx = nullptr;
    std::string key;
    Status status = attach_index(slot, &ndx);
    if (status.ok()) status = key_buffer(slot, ndx, &key);
    if (status.ok()) status = ndx->insert(key, rec);
    if (status.ok()) status = bound_pending(ndx);
    save_cursor(slot);
    return status.ok() ? kFmOk : fail_status(status, kFmIndexFile);
}

std::uint16_t FileManager::index_remove(int slot, std::uint16_t rec) {
    begin(FmOp::index_remove);
    NdxFile* ndx = nullptr;
    std::string key;
    Status status = attach_index(slot, &ndx);
    if (status.ok()) status = key_buffer(slot, ndx, &key);
    if (status.ok()) status = ndx->remove(key, rec);
    if (status.ok()) status = bound_pending(ndx);
    save_cursor(slot);
    return status.ok() ? kFmOk : fail_status(status, kFmIndexFile);
}

std::uint16_t FileManager::index_out_of_date(int slot, int file, std::uint16_t* stale) {
    constexpr std::int64_t kGraceNanoseconds = 2'000'000'000;
    begin(FmOp::index_out_of_date);
    NdxFile* ndx = nullptr;
    DbfFile* dbf = nullptr;
    Status status = attach_index(slot, &ndx);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    status = attach_data(file, &dbf);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    std::int64_t index_time = 0, data_time = 0;
    status = files_.modified_time(table_->index[slot].file.descriptor, &index_time);
    data_time = data_time_at_open_[file];
    if (status.ok() && data_time == 0)
        status = files_.modified_time(table_->data[file].descriptor, &data_time);
    if (!status.ok()) return fail_status(status, kFmIndexFile);
    *stale = data_time > index_time + kGraceNanoseconds ? 1 : 0;
    table_->index[slot].stale = static_cast<std::uint8_t>(*stale);
    return warn(*stale ? kDetailIndexOlderThanData : 0);
}

std::uint16_t FileManager::commit_index(int slot) {
    begin(FmOp::commit_index);
    NdxFile* ndx = nullptr;
    Status status = attach_index(slot, &ndx);
    if (status.ok()) status = flush_index(ndx, true);
    return status.ok() ? kFmOk : fail_status(status, kFmIndexFile);
}

}  // namespace qb::engine

// File manager operations on data files.
#include <algorithm>

#include "engine/detail_codes.h"
#include "engine/file_manager.h"

namespace qb::engine {
namespace {

// Record numbers are 16-bit for the programs; a larger file shows its first 65 535 records.
constexpr std::uint32_t kMaxRecords = 65535;

std::uint16_t visible_count(const DbfFile& dbf) {
    return static_cast<std::uint16_t>(std::min(dbf.record_count(), kMaxRecords));
}

}  // namespace

std::uint16_t FileManager::set_record_buffer(int file, std::uint16_t segment) {
    begin(FmOp::set_record_buffer);
    if (file < 0 || file >= kDataFiles) return usage(kDetailBadFileNumber, kFmDataFile);
    if (far_.block(segment).empty()) return usage(kDetailNoRecordBuffer, kFmDataFile);
    table_->data[file].segment = segment;
    return kFmOk;
}

std::uint16_t FileManager::open_data(int file, std::string_view path) {
    begin(FmOp::open_data);
    if (file < 0 || file >= kDataFiles) return usage(kDetailBadFileNumber, kFmDataFile);
    close_data(file);
    begin(FmOp::open_data);
    ResidentFile& slot = table_->data[file];
    std::uint16_t read_only = 0;
    Status status = open_descriptor(path, &slot, &read_only);
    data_time_at_open_[file] = 0;
    if (status.ok()) status = files_.modified_time(slot.descriptor, &data_time_at_open_[file]);
    if (status.ok()) {
        status = DbfFile::open(files_.adopt(slot.descriptor, false), read_only == 0, &data_[file]);
    }
    if (!status.ok()) {
        close_slot(&slot);
        return fail_status(status, kFmDataFile);
    }
    if (read_only != 0) return warn(read_only);
    if (!data_[file]->writable()) return warn(kDetailOpenedReadOnly);
    if (data_[file]->record_count() > kMaxRecords) return warn(kDetailCountMismatch);
    return warn(data_[file]->warning());
}

std::uint16_t FileManager::close_data(int file) {
    begin(FmOp::close_data);
    if (file < 0 || file >= kDataFiles) return usage(kDetailBadFileNumber, kFmDataFile);
    Status status = data_[file] ? data_[file]->flush() : Status::success();
    stamp_indexes();
    data_[file].reset();
    close_slot(&table_->data[file]);
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

std::uint16_t FileManager::record_count(int file, std::uint16_t* count) {
    begin(FmOp::record_count);
    DbfFile* dbf = nullptr;
    Status status = attach_data(file, &dbf);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    *count = visible_count(*dbf);
    return kFmOk;
}

std::uint16_t FileManager::read_field_table(int file, std::uint16_t segment,
                                            std::uint16_t* record_length,
                                            std::uint16_t* field_count) {
    begin(FmOp::read_field_table);
    DbfFile* dbf = nullptr;
    Status status = attach_data(file, &dbf);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    MutableBytes table = far_.block(segment);
    if (table.size() < 14 * dbf->fields().size()) return usage(kDetailNoRecordBuffer, kFmDataFile);
    dbf->field_table(table);
    *record_length = dbf->image_length();
    *field_count = static_cast<std::uint16_t>(dbf->fields().size());
    return kFmOk;
}

Status FileManager::record_buffer(int file, DbfFile* dbf, MutableBytes* out) {
    MutableBytes block = far_.block(table_->data[file].segment);
    if (block.size() < dbf->image_length()) {
        return Status::error(Code::invalid, kDetailNoRecordBuffer,
                             "no record buffer of the record length is bound");
    }
    *out = block.first(dbf->image_length());
    return Status::success();
}

std::uint16_t FileManager::read_any_record(int file, std::uint16_t rec, std::uint16_t* deleted) {
    begin(FmOp::read_record);
    // A run in index order reads every record through here: an attached file, its bound buffer
    // and a record in memory take no status at all.  Anything else goes the way below, which
    // says what failed.
    if (file >= 0 && file < kDataFiles && data_[file]) {
        DbfFile& data = *data_[file];
        const MutableBytes block = far_.block(table_->data[file].segment);
        bool is_deleted = false, odd_flag = false;
        if (block.size() >= data.image_length() &&
            data.read_record_in_memory(rec, block, &is_deleted, &odd_flag)) {
            *deleted = is_deleted ? 1 : 0;
            note_read(file, rec);
            return warn(odd_flag ? kDetailOddFlag : 0);
        }
    }
    // One status per step, each returned from where it fails: a search reads every record
    // through here, and moving statuses into one another cost more than the read.
    DbfFile* dbf = nullptr;
    if (Status status = attach_data(file, &dbf); !status.ok())
        return fail_status(status, kFmDataFile);
    MutableBytes image;
    if (Status status = record_buffer(file, dbf, &image); !status.ok())
        return fail_status(status, kFmDataFile);
    bool is_deleted = false;
    const Status status = dbf->read_record(rec, image, &is_deleted);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    *deleted = is_deleted ? 1 : 0;
    note_read(file, rec);
    return warn(status.detail);
}

std::uint16_t FileManager::delete_record(int file, std::uint16_t rec) {
    begin(FmOp::delete_record);
    DbfFile* dbf = nullptr;
    Status status = attach_data(file, &dbf);
    if (status.ok()) status = dbf->set_deleted(rec, true);
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

std::uint16_t FileManager::undelete_record(int file, std::uint16_t rec) {
    begin(FmOp::undelete_record);
    DbfFile* dbf = nullptr;
    Status status = attach_data(file, &dbf);
    if (status.ok()) status = dbf->set_deleted(rec, false);
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

std::uint16_t FileManager::append_record(int file, std::uint16_t* rec) {
    begin(FmOp::append_record);
    DbfFile* dbf = nullptr;
    MutableBytes image;
    Status status = attach_data(file, &dbf);
    if (status.ok()) status = record_buffer(file, dbf, &image);
    if (status.ok() && dbf->record_count() >= kMaxRecords) {
        status = Status::error(Code::no_space, kDetailRecordLimit, "65 535 records");
    }
    std::uint32_t appended = 0;
    if (status.ok()) status = dbf->append_record(image, &appended);
    if (!status.ok()) return fail_status(status, kFmDataFile);
    *rec = static_cast<std::uint16_t>(appended);
    return kFmOk;
}

std::uint16_t FileManager::write_record(int file, std::uint16_t rec) {
    begin(FmOp::write_record);
    DbfFile* dbf = nullptr;
    MutableBytes image;
    Status status = attach_data(file, &dbf);
    if (status.ok()) status = record_buffer(file, dbf, &image);
    // Index entries removed for the old contents must be in the index files before the record
    // changes on disk, or a kill in between would leave entries under keys the record lost.
    if (status.ok()) status = flush_indexes();
    if (status.ok()) status = dbf->write_record(rec, image);
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

std::uint16_t FileManager::commit_data(int file) {
    begin(FmOp::commit_data);
    DbfFile* dbf = nullptr;
    Status status = attach_data(file, &dbf);
    if (status.ok()) status = dbf->sync();
    // Memo texts have no commit of their own: they become durable with their data file.
    for (int memo = 0; memo < kMemoFiles && status.ok(); ++memo) {
        DbtFile* dbt = nullptr;
        if (table_->memo[memo].open && attach_memo(memo, &dbt).ok()) status = dbt->sync();
    }
    if (status.ok()) stamp_indexes();
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

}  // namespace qb::engine

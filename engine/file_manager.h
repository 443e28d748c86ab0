// The file manager: the resident service that owns the database files.  Data files (.DBF),
// memo files (.DBT) and indexes (.NDX) are opened under small numbers and stay open across
// program changes: the open-file table lives in the resident area handed to the constructor
// (see resident_table.h) and its descriptors survive exec.  Each operation returns the numeric
// status of fm_status.h and records the detail code, error location and operation number of a
// failure (or the detail of a warning) for the error operations.
//
// Durability.  Appended records and index changes wait in this process until a commit (or a
// close, a handover before exec, a record change, or a full buffer) writes them; changes to
// records already in the file are written at once.  A program killed at any moment (even by
// SIGKILL) leaves files that open, loses at most what it had not committed, and never leaves an
// index entry for a record the data file does not hold:
//   - data appends are written before any index flush, records before the header's count;
//   - each index flush is all or nothing through the index's journal (NAME.NDJ beside
//     NAME.NDX, ndx_journal.h and ndx_open.h: created by the first change that needs it,
//     deleted when the index is closed), undone on the next open if a kill interrupted it;
//   - write_record first writes the pending index changes, so removing a record's old entries,
//     writing it and inserting the new ones never leaves an entry under a key it lost.
// commit_data and commit_index sync to the disk: after a power failure, what was committed is
// there.  Commit the data file before its indexes, so that the index's records are durable
// first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/detail_codes.h"
#include "engine/far_memory_access.h"
#include "engine/fm_status.h"
#include "engine/ndx_file.h"
#include "engine/resident_table.h"
#include "records/byte_order.h"

namespace qb::engine {

// Operation numbers (gaps unused).
enum class FmOp : std::uint16_t {
    shutdown = 0,
    set_record_buffer = 1,
    open_data = 2,
    error_detail = 3,
    close_data = 4,
    record_count = 5,
    read_field_table = 6,
    read_record = 7,
    set_key_buffer = 8,
    delete_record = 9,
    undelete_record = 10,
    open_index = 11,
    close_index = 12,
    index_first = 13,
    index_last = 14,
    index_info = 15,
    index_next = 16,
    index_prev = 17,
    index_seek = 18,
    read_next_by_index = 19,
    read_prev_by_index = 20,
    index_current = 22,
    set_index_option = 23,
    append_record = 24,
    write_record = 26,
    index_insert = 27,
    index_remove = 28,
    commit_data = 32,
    commit_index = 33,
    error_aux = 34,
    error_location = 35,
    index_locate = 36,
    open_memo = 37,
    close_memo = 38,
    read_memo = 39,
    write_memo = 40,
    set_memo_buffer = 42,
    index_out_of_date = 43,
};

class FileManager {
  public:
    // resident: the resident area (at least sizeof(ResidentTable) bytes, 8-byte aligned).  A
    // zero-filled area starts an empty table; a table left by the previous program is taken
    // over with every file it holds open.  files: how host files are reached (tests put one that
    // fails on purpose in place of the real one).
    FileManager(MutableBytes resident, FarMemoryAccess& far,
                FileSystem& files = posix_file_system());
    // Writes anything pending and keeps every file open for the next program.
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    void shutdown();  // closes every file and clears the table
    // Writes every pending change (the index cursors into the table); called before exec.
    void prepare_handover();

    std::uint16_t set_record_buffer(int file, std::uint16_t segment);
    std::uint16_t open_data(int file, std::string_view path);
    std::uint16_t error_detail() const { return table_->last.detail; }
    std::uint16_t close_data(int file);
    std::uint16_t record_count(int file, std::uint16_t* count);
    std::uint16_t read_field_table(int file, std::uint16_t segment, std::uint16_t* record_length,
                                   std::uint16_t* field_count);
    // A scan in record order reads nearly every record from the data file's window: that case
    // inline, without a status; anything else read_any_record.
    std::uint16_t read_record(int file, std::uint16_t rec, std::uint16_t* deleted) {
        if (file >= 0 && file < kDataFiles && data_[file]) {
            DbfFile& data = *data_[file];
            if (const std::uint8_t* record = data.window_record(rec); record != nullptr) {
                const MutableBytes block = far_.block(table_->data[file].segment);
                if (block.size() >= data.image_length()) {
                    bool is_deleted = false, odd_flag = false;
                    data.copy_out(rec, record, block, &is_deleted, &odd_flag);
                    begin(FmOp::read_record);
                    *deleted = is_deleted ? 1 : 0;
                    note_read(file, rec);
                    return warn(odd_flag ? kDetailOddFlag : 0);
                }
            }
        }
        return read_any_record(file, rec, deleted);
    }
    std::uint16_t read_any_record(int file, std::uint16_t rec, std::uint16_t* deleted);
    std::uint16_t set_key_buffer(int slot, std::uint16_t segment);
    std::uint16_t delete_record(int file, std::uint16_t rec);
    std::uint16_t undelete_record(int file, std::uint16_t rec);
    std::uint16_t open_index(int slot, std::string_view path);
    std::uint16_t close_index(int slot);
    std::uint16_t index_first(int slot);
    std::uint16_t index_last(int slot);
    std::uint16_t index_info(int slot, std::uint16_t segment, char* key_type,
                             std::uint16_t* key_length);
    std::uint16_t index_next(int slot, std::uint16_t* rec);
    std::uint16_t index_prev(int slot, std::uint16_t* rec);
    std::uint16_t index_seek(int slot, std::uint16_t* rec);
    std::uint16_t read_next_by_index(int file, int slot, std::uint16_t* deleted);
    std::uint16_t read_prev_by_index(int file, int slot, std::uint16_t* deleted);
    std::uint16_t index_current(int slot, std::uint16_t* rec);
    void set_index_option(int slot, std::uint16_t flag);
    std::uint16_t append_record(int file, std::uint16_t* rec);
    std::uint16_t write_record(int file, std::uint16_t rec);
    std::uint16_t index_insert(int slot, std::uint16_t rec);
    std::uint16_t index_remove(int slot, std::uint16_t rec);
    std::uint16_t commit_data(int file);
    std::uint16_t commit_index(int slot);
    std::uint16_t error_aux() const { return table_->last.aux; }
    std::uint16_t error_location() const { return table_->last.location; }
    std::uint16_t index_locate(int slot, std::uint16_t rec);
    std::uint16_t open_memo(int memo, std::string_view path);
    std::uint16_t close_memo(int memo);
    // reference: the 10-character memo field value.
    std::uint16_t read_memo(int memo, std::string_view reference);
    // The length of the text the last read_memo put in its buffer (0 after a failed read).
    std::size_t memo_length() const { return memo_length_; }
    std::uint16_t write_memo(int memo, std::string* reference);
    std::uint16_t set_memo_buffer(int memo, std::uint16_t segment);
    // *stale = 1 when the data file was changed after the index last was: another program
    // changed the records without keeping the index.  The file manager keeps its own indexes
    // at least as new as the data file it wrote (every index that was not found stale, when the
    // data file is committed or closed and at a program change).  Two seconds of grace cover
    // copies and file systems with coarse times.
    std::uint16_t index_out_of_date(int slot, int file, std::uint16_t* stale);

    // For tools and tests: the open objects (nullptr when the number is not open).
    DbfFile* data_file(int file);
    NdxFile* index_file(int slot);

  private:
    // A record read: when it is the one the last index step gave, that index's read-ahead now
    // knows which data file the run reads.
    void note_read(int file, std::uint32_t rec) {
        if (stepped_slot_ >= 0 && rec == stepped_record_) read_ahead_file_[stepped_slot_] = file;
    }
    std::uint16_t begin(FmOp op) {
        op_ = op;
        table_->last = ResidentError{};
        return kFmOk;
    }
    std::uint16_t fail(const Status& status, std::uint16_t fm_status, int file_kind);
    std::uint16_t fail_status(const Status& status, int file_kind);
    std::uint16_t warn(std::uint16_t detail) {
        table_->last.detail = detail;
        if (detail != 0) table_->last.aux = static_cast<std::uint16_t>(op_);
        return kFmOk;
    }
    std::uint16_t usage(std::uint16_t detail, int file_kind);

    Status attach_data(int file, DbfFile** out);
    Status attach_memo(int memo, DbtFile** out);
    Status attach_index(int slot, NdxFile** out);  // out may be nullptr
    Status create_journal(int slot, std::unique_ptr<File>* out);
    void close_index_slot(int slot);
    Status flush_data();
    Status flush_index(NdxFile* ndx, bool durable);
    Status flush_indexes();
    Status bound_pending(NdxFile* ndx);
    Status record_buffer(int file, DbfFile* dbf, MutableBytes* out);
    Status key_buffer(int slot, NdxFile* ndx, std::string* key);
    // The bound memo buffer, at most kMemoBufferBytes; empty when none is bound.
    MutableBytes memo_block(int memo);
    Status memo_buffer(int memo, MutableBytes* out);  // at most kMemoBufferBytes
    std::uint16_t step_index(int slot, bool forward, std::uint16_t* rec);
    std::uint16_t read_by_index(int file, int slot, bool forward, std::uint16_t* deleted);
    // *read_only: 0 when opened for writing, else the warning that says why not.
    Status open_descriptor(std::string_view path, ResidentFile* slot, std::uint16_t* read_only);
    void close_slot(ResidentFile* slot);
    void save_cursor(int slot);
    // After the data files were written: the indexes are made as new as them.
    void stamp_indexes();
    // Reading ahead in a run through the records in an index's order (a search, Locate, a
    // report), which reads records and memo texts in any order: after each step the record two
    // entries on and the memo texts of the next are fetched into the processor's cache, so that
    // they are there when asked for.  Which data file a slot's records are read from is learnt
    // from the reads that follow its steps; memo file n holds the texts of data file n.
    void read_ahead(int slot, bool forward);

    ResidentTable* table_;
    FarMemoryAccess& far_;
    FileSystem& files_;
    FmOp op_ = FmOp::shutdown;
    std::unique_ptr<DbfFile> data_[kDataFiles];
    std::unique_ptr<DbtFile> memo_[kMemoFiles];
    std::unique_ptr<NdxFile> index_[kIndexSlots];
    // The data files' modification times as they were opened, before any repair of their end.
    std::int64_t data_time_at_open_[kDataFiles] = {};
    int read_ahead_file_[kIndexSlots] = {-1, -1, -1, -1, -1};  // -1: not known
    int stepped_slot_ = -1;  // the last step through an index, and the record it gave
    std::uint32_t stepped_record_ = 0;
    std::size_t memo_length_ = 0;  // see memo_length()
};

}  // namespace qb::engine

// DbfFile: one open dBASE III data file (layout in dbf_format.h).
//
// Reading is tolerant: the header length and record length are trusted, the field count comes
// from scanning for the descriptor terminator, and the records available are
// min(header count, whole records that fit in the file).  A disagreement is reported through
// warning() (detail codes in detail_codes.h), never by refusing the file.  Opened for writing,
// the file is repaired to that reading at once: bytes past the last record are cut, the end
// mark written, a count beyond the records lowered.
//
// Writing keeps the file readable at every moment a process can die.  Appended records wait in
// memory (up to 64 KiB) until flush(), sync() or the buffer fills; then the records and the 0x1A
// after them are written in one write, the header's count and date after that, so the count never
// claims a record that is not in the file.  A killed process loses the appends it had not
// flushed; record_count() and reads include them while the object lives.  Changes to records
// already in the file are written at once.  Nothing reaches the disk's platters before sync().
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dbf_format.h"
#include "engine/file_io.h"
#include "records/byte_order.h"

namespace qb::engine {

struct DbfField {
    std::string name;  // up to the first NUL, at most 11 bytes, as stored
    char type = 'C';
    std::uint8_t width = 0;
    std::uint8_t decimals = 0;
    std::uint16_t offset = 0;  // inside the record image (the flag byte excluded)
};

struct UpdateDate {
    int year = 1980;  // full year
    int month = 1;
    int day = 1;
};
UpdateDate today_local();

class DbfFile {
  public:
    // Opens an existing file.  With writable false, or when the file is beyond dBASE III's
    // limits (then warning() is kDetailOpenedReadOnly), every write is refused.
    static Status open(std::unique_ptr<File> file, bool writable, std::unique_ptr<DbfFile>* out);
    // Writes a new, empty file: version 0x83 exactly when a field is of type M.
    // Whatever the file held is overwritten.
    static Status create(std::unique_ptr<File> file, const std::vector<DbfField>& fields,
                         std::unique_ptr<DbfFile>* out);

    std::uint32_t record_count() const { return count_; }
    // Bytes of one record image: the fields without the flag byte.
    std::uint16_t image_length() const { return image_length_; }
    const std::vector<DbfField>& fields() const { return fields_; }
    bool has_memo() const { return version_ == 0x83; }
    bool writable() const { return writable_; }
    std::uint8_t version() const { return version_; }
    UpdateDate last_update() const { return last_update_; }
    // The tolerance applied when the file was opened (0 when it was well formed).
    std::uint16_t warning() const { return warning_; }
    File& file() { return *file_; }

    // image.size() >= image_length() (asserted in debug builds).  The status's detail is
    // kDetailOddFlag (with ok()) when the flag byte was neither a space nor '*'.
    Status read_record(std::uint32_t rec, MutableBytes image, bool* deleted);
    // read_record's common case without a status: a record already in memory (a loaded block, the
    // scan's window, the appends, the mapping of the file) copied into image (image.size() >=
    // image_length()), with *odd_flag set when its flag byte is neither a space nor '*'.  False,
    // nothing done, when the record is not in memory or outside the file: read_record then reads it
    // or says why.
    bool read_record_in_memory(std::uint32_t rec, MutableBytes image, bool* deleted,
                               bool* odd_flag);
    // Its commonest case, inline: the record (flag byte first) when the window a scan in record
    // order reads from holds it, nullptr otherwise; copy_out copies it as read_record_in_memory
    // would.
    const std::uint8_t* window_record(std::uint32_t rec) const {
        if (window_.empty() || rec < 1 || rec > written_count_ || rec > count_) return nullptr;
        const std::uint64_t offset = record_offset(rec);
        if (offset < window_offset_ || offset - window_offset_ + record_length_ > window_.size())
            return nullptr;
        return window_.data() + (offset - window_offset_);
    }
    // A read record's fields into image, and what its flag byte says; rec is the last read.
    void copy_out(std::uint32_t rec, const std::uint8_t* record, MutableBytes image, bool* deleted,
                  bool* odd_flag) {
        last_read_ = rec;
        std::memcpy(image.data(), record + 1, image_length_);
        *deleted = record[0] == dbf::kDeleted;
        *odd_flag = record[0] != dbf::kDeleted && record[0] != dbf::kLive;
    }
    Status write_record(std::uint32_t rec, Bytes image);
    Status append_record(Bytes image, std::uint32_t* rec);
    Status set_deleted(std::uint32_t rec, bool deleted);
    // Read-ahead hints for a run through the records in an index's order, which reads them in
    // any order: starts fetching the record into the processor's cache.
    void prefetch(std::uint32_t rec) {
        if (rec < 1 || rec > written_count_) return;
        if (const std::uint8_t* record = loaded_record(rec); record != nullptr) {
            __builtin_prefetch(record);
            __builtin_prefetch(record + record_length_ - 1);
            return;
        }
        file_->prefetch(record_offset(rec), record_length_);
    }
    // The record's bytes (flag byte first) when they can be had without a system call (cached,
    // appended, or the file read through a mapping); nullptr otherwise.  Good until the next
    // call on this object.
    const std::uint8_t* peek_record(std::uint32_t rec);
    // The fields as 14-byte entries: name (11 bytes, NUL padded), type, width, decimals.
    void field_table(MutableBytes out) const;
    // Used for the header's last-update date from now on (tests fix it).
    void set_update_date(UpdateDate date) { today_ = date; }
    // Writes the appends still in memory (no sync); sync() writes them and syncs.
    Status flush();
    Status sync();
    // Whether anything was written to the file since the last call.
    bool take_written() { return std::exchange(written_, false); }
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

  private:
    DbfFile() = default;
    Status parse_header();
    Status parse_fields(Bytes header);
    Status check_record_length(std::uint32_t header_count, std::uint64_t file_size) const;
    Status settle_count(std::uint32_t header_count, std::uint64_t file_size);
    Status repair_tail(std::uint32_t header_count);
    Status check_record(std::uint32_t rec) const;
    Status check_writable() const;
    Status write_header_count(std::uint32_t count);
    Status touch_header();
    // A counted record inside one loaded block (flag byte first), or nullptr: not in the file
    // yet, not loaded, or across two blocks.
    const std::uint8_t* loaded_record(std::uint32_t rec) const;
    // The record after the one read last, or the one before it: a scan in record order.
    bool scan_step(std::uint32_t rec) const {
        return rec == last_read_ + 1 || (rec + 1 == last_read_ && rec > 1);
    }
    // A counted record of a file read through a mapping, copied from it (flag byte first), when it
    // is read out of record order; nullptr otherwise (cached_record then reads it or says why).
    // ahead: for the read-ahead, whose copy the read that follows takes instead of copying again.
    const std::uint8_t* mapped_record(std::uint32_t rec, bool ahead);
    // The record's bytes (flag byte first) from the block cache, loading what is missing.
    Status cached_record(std::uint32_t rec, const std::uint8_t** out);
    Status load_blocks(std::uint32_t first, std::uint32_t count);
    // Fills the window with the records from rec on (forward) or up to rec (back).
    Status read_window(std::uint32_t rec, bool forward, const std::uint8_t** out);
    // Writes through to the file and keeps the cached blocks equal to it.
    Status write_through(std::uint64_t offset, const std::uint8_t* bytes, std::size_t length);
    std::uint8_t* appended_record(std::uint32_t rec) {
        return appended_.data() + std::size_t{rec - written_count_ - 1} * record_length_;
    }
    std::uint64_t record_offset(std::uint32_t rec) const {
        return header_length_ + std::uint64_t{rec - 1} * record_length_;
    }

    std::unique_ptr<File> file_;
    std::vector<DbfField> fields_;
    std::uint8_t version_ = 0;
    std::uint32_t count_ = 0;             // records, the appends in memory included
    std::uint32_t written_count_ = 0;     // records in the file, as its header counts them
    std::vector<std::uint8_t> appended_;  // records written_count_ + 1 .. count_, flag byte first
    std::uint16_t header_length_ = 0;
    std::uint16_t record_length_ = 0;
    std::uint16_t image_length_ = 0;
    bool writable_ = false;
    std::uint16_t warning_ = 0;
    UpdateDate last_update_;
    UpdateDate today_;
    // Blocks of the file read so far (kBlockBytes each, the last one maybe short), up to a
    // budget: stepping through an index reads records in any order, and a record read once is
    // read from memory from then on.  Writes go through the cache; nothing else writes the file
    // while a session has it open.  A file read through a mapping needs no blocks: once the
    // first read has mapped it, records are copied from the mapping.
    struct Block {
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::unique_ptr<Block>> blocks_;  // by block number; nullptr: not loaded
    std::vector<std::uint32_t> loaded_;           // numbers of the loaded blocks
    std::size_t evict_at_ = 0;                    // next victim in loaded_ once at the budget
    std::vector<std::uint8_t> load_buffer_;       // the bytes of the last load_blocks read
    std::vector<std::uint8_t> straddle_;          // a record that spans two blocks or is read alone
    // The last two records copied from the mapping (mapped_record); record 0: none.  Writes
    // drop them.
    struct MappedCopy {
        std::uint32_t record = 0;
        std::vector<std::uint8_t> bytes;
    };
    MappedCopy mapped_copies_[2];
    std::uint8_t newest_copy_ = 0;
    // A scan in record order (either way) of a file read through its mapping: the records ahead
    // are copied in one read, and each is served from here.  Writes keep it equal to the file.
    std::vector<std::uint8_t> window_;
    std::uint64_t window_offset_ = 0;  // the file offset of window_[0]
    std::uint32_t last_read_ = 0;
    bool written_ = false;
};

}  // namespace qb::engine

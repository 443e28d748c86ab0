/*
 * Reads and writes a dBASE III data file: a header, fixed-length records and an end mark. Opening
 * parses the header, settles how many records count and, if the file is writable, repairs a loose
 * tail. Reads look in memory first (scan window, cached blocks, appended records, mapped copies)
 * and go to the file only when those fail. Appends gather in memory until a flush writes them and
 * then the header count, so count_ runs ahead of written_count_ in between. Changes to an open
 * file's bytes pass through write_through, which keeps the copies in memory in step.
 */
#include "engine/dbf_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>

#include "engine/dbf_format.h"
#include "engine/detail_codes.h"

namespace qb::engine {
namespace {

using namespace dbf;

Status not_data(std::uint16_t detail, const std::string& why, std::uint64_t offset = 0) {
    return Status::error(Code::not_this_kind, detail, "not a data file: " + why, offset);
}

// A short read is no error here: the callers compare got with the size they asked for and choose
// their own message.
Status read_exact(File& file, std::uint64_t offset, MutableBytes out, std::size_t* got) {
    return file.read_at(offset, out.data(), out.size(), got);
}

bool valid_type(char type) {
    return type == 'C' || type == 'N' || type == 'D' || type == 'L' || type == 'M';
}

// Whether a field is within what dBASE III itself writes (we only write such files).
bool within_dbase3(const DbfField& field) {
    // A type outside these five falls through to false. When a file is opened that makes it
    // read-only; when one is created the field is refused.
    switch (field.type) {
        case 'C':
            return field.width <= 254 && field.decimals == 0;
        case 'N':
            return field.width <= 19 && field.decimals <= 15;
        case 'D':
            return field.width == 8;
        case 'L':
            return field.width == 1;
        case 'M':
            return field.width == 10;
    }
    return false;
}

// Names for new files only: 1 to 10 characters, a capital first, then capitals, digits or
// underscores. parse_fields does not apply this to files that already exist.
bool valid_name(const std::string& name) {
    if (name.empty() || name.size() > 10) return false;
    if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool valid_new_field(const DbfField& field) {
    if (!valid_name(field.name) || !valid_type(field.type) || field.width == 0) return false;
    if (!within_dbase3(field)) return false;
    // A number with decimals needs room for the point and one digit before it: width 5 with 3
    // decimals passes (3 + 2 = 5), width 4 with 3 decimals does not.
    if (field.type == 'N' && field.decimals > 0 && field.decimals + 2 > field.width) return false;
    return field.type == 'N' || field.decimals == 0;
}

// The header holds one byte for the year. 126 gives 2026 and 95 gives 1995, both counted from
// 1900, while 24 is below 80 and gives 2024. Month and day are passed on unchecked.
UpdateDate decode_date(std::uint8_t year, std::uint8_t month, std::uint8_t day) {
    // Some writers store the year modulo 100: read y < 80 as 20yy.
    int full = year < 80 ? 2000 + year : 1900 + year;
    return {full, month, day};
}

}  // namespace

// The C library counts years from 1900 and months from 0, hence the two corrections.
UpdateDate today_local() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Takes over the file: on failure it is released with the half-built object and out stays
// untouched. The date is taken once here, so a file held open past midnight goes on stamping the
// day it was opened.
Status DbfFile::open(std::unique_ptr<File> file, bool writable, std::unique_ptr<DbfFile>* out) {
    std::unique_ptr<DbfFile> dbf(new DbfFile());
    dbf->file_ = std::move(file);
    dbf->writable_ = writable;
    dbf->today_ = today_local();
    Status status = dbf->parse_header();
    if (!status.ok()) return status;
    *out = std::move(dbf);
    return status;
}

// The order matters: each step relies on what the one before has checked. The header length is
// held against the file size before a buffer is read by it, and parse_fields sets image_length_
// and proves record_length_ above zero before the later steps calculate and divide with them.
Status DbfFile::parse_header() {
    std::uint64_t file_size = 0;
    Status status = file_->size(&file_size);
    if (!status.ok()) return status;
    std::uint8_t head[kHeaderSize];
    std::size_t got = 0;
    status = read_exact(*file_, 0, head, &got);
    if (!status.ok()) return status;
    if (got < kHeaderSize) return not_data(kDetailShortHeader, "shorter than its header");
    Bytes bytes(head, kHeaderSize);
    version_ = head[kOffVersion];
    if (version_ == kVersionDbase2) return not_data(kDetailDbase2, "a dBASE II file");
    if (version_ != kVersionPlain && version_ != kVersionMemo) {
        return not_data(kDetailBadVersion, "version byte " + std::to_string(version_));
    }
    last_update_ = decode_date(head[1], head[2], head[3]);
    std::uint32_t header_count = 0;
    get_u32(bytes, kOffCount, &header_count);
    get_u16(bytes, kOffHeaderLength, &header_length_);
    get_u16(bytes, kOffRecordLength, &record_length_);
    // The smallest header accepted is the fixed part and one byte more, the place of a terminator.
    if (header_length_ < kHeaderSize + 1) {
        return not_data(kDetailHeaderTooShort, "header length too small", kOffHeaderLength);
    }
    if (header_length_ > file_size) {
        return not_data(kDetailHeaderPastFile, "header length past the end of the file",
                        kOffHeaderLength);
    }
    std::vector<std::uint8_t> header(header_length_);
    status = read_exact(*file_, 0, header, &got);
    if (!status.ok()) return status;
    if (got < header.size()) return not_data(kDetailHeaderPastFile, "header cut short");
    status = parse_fields(header);
    if (!status.ok()) return status;

    status = check_record_length(header_count, file_size);
    if (!status.ok()) return status;
    status = settle_count(header_count, file_size);
    if (!status.ok()) return status;
    // A field beyond dBASE III's limits does not stop the file from being read, only from being
    // written. This warning replaces one left by settle_count, and with writable_ cleared the
    // repair below is skipped.
    for (const DbfField& field : fields_) {
        if (!within_dbase3(field)) {
            writable_ = false;
            warning_ = kDetailOpenedReadOnly;
        }
    }
    // At this point a warning on a writable file can only come from settle_count, so it concerns
    // the tail or the count, which are the two things repair_tail mends.
    if (writable_ && warning_ != 0) return repair_tail(header_count);
    return Status::success();
}

// What a killed append or another tool left after the records (a record the count never took
// in, a torn part of one, stray bytes) is cut off, and a count beyond the records is lowered to
// them, so every reader sees the records this file counts: some readers go by the count, others
// read up to the end of the file.  The end mark goes first: a kill before the cut leaves the
// stray bytes behind a mark where every reader stops.
Status DbfFile::repair_tail(std::uint32_t header_count) {
    // The first byte after the last counted record, where the end mark belongs. With no records
    // this is the start of the record area.
    std::uint64_t end = record_offset(count_ + 1);
    const std::uint8_t mark = kFileEnd;
    if (Status status = write_through(end, &mark, 1); !status.ok()) return status;
    // Keeps the mark just written and drops everything behind it.
    if (Status status = file_->truncate(end + 1); !status.ok()) return status;
    // The header is rewritten only when settle_count lowered the count; a tail beyond a correct
    // count needs just the cut. Only the four count bytes change, so the update date stays.
    if (header_count == count_) return Status::success();
    std::uint8_t count[4];
    put_u32(MutableBytes(count, 4), 0, count_);
    return write_through(kOffCount, count, sizeof count);
}

// Some writers pad records beyond their fields, so a longer record length is not wrong in itself;
// it is when the file holds the counted records at the fields' length and not at the header's.
Status DbfFile::check_record_length(std::uint32_t header_count, std::uint64_t file_size) const {
    // The extra byte is the deletion flag in front of the fields.
    const std::uint64_t by_fields = std::uint64_t{1} + image_length_;
    if (record_length_ == by_fields || header_count == 0) return Status::success();
    const std::uint64_t fits_fields = header_length_ + header_count * by_fields;
    const std::uint64_t fits_header = header_length_ + std::uint64_t{header_count} * record_length_;
    // Example: header length 65, fields of 30 bytes, 10 records, record length 47. By the fields
    // the file needs 65 + 310 = 375 bytes, by the header 65 + 470 = 535. A file of 376 bytes is
    // refused as damaged; one of 536 is taken as padded records.
    if (file_size >= fits_fields && file_size < fits_header) {
        return Status::error(Code::corrupt, kDetailRecordLengthDamaged,
                             "record length " + std::to_string(record_length_) +
                                 " disagrees with the fields and the file",
                             kOffRecordLength);
    }
    return Status::success();
}

// Records available = min(header count, whole records in the file).  A record-sized tail past
// the count is an append whose count update never happened, or another tool's leftovers: only
// counted records are records (the next append overwrites the tail).
Status DbfFile::settle_count(std::uint32_t header_count, std::uint64_t file_size) {
    // Rounds down, so a torn last record does not count. Header length 97, record length 20 and a
    // file of 177 bytes give 80 / 20 = 4 records, even if the header says 5. The subtraction
    // cannot wrap because parse_header has refused a header longer than the file.
    std::uint64_t fits = (file_size - header_length_) / record_length_;
    count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(header_count, fits));
    written_count_ = count_;
    std::uint64_t end = header_length_ + std::uint64_t{count_} * record_length_;
    std::uint8_t marker = 0;
    std::size_t got = 0;
    Status status = file_->read_at(end, &marker, 1, &got);
    if (!status.ok()) return status;
    bool marked = got == 1 && marker == kFileEnd;
    // Either counted records are missing, or at least one whole record lies past the count with no
    // end mark in front of it. When the mark stands right after the counted records, whatever
    // follows is only a loose end, handled below.
    if (fits < header_count || (fits > header_count && !marked)) {
        warning_ = kDetailCountMismatch;
    } else if (!marked || file_size != end + 1) {
        warning_ = kDetailLooseEnd;
    }
    return Status::success();
}

// Needs record_length_ already read from the header. Fills fields_ in file order and gives each
// field its offset within the record image, which leaves out the deletion flag: widths 10, 5 and 8
// get offsets 0, 10 and 15.
Status DbfFile::parse_fields(Bytes header) {
    std::size_t pos = kHeaderSize;
    std::uint32_t widths = 0;
    while (true) {
        if (pos == header.size()) break;  // no terminator, but the header ends on a boundary
        std::uint8_t first = header[pos];
        // A zero byte where a name would begin ends the list as the proper terminator does.
        if (first == kHeaderEnd || first == 0x00) break;
        if (header.size() - pos < kDescriptorSize) {
            return not_data(kDetailNoFieldTerminator, "field descriptors not terminated", pos);
        }
        if (fields_.size() == kMaxFields) {
            return not_data(kDetailTooManyFields, "more than 128 fields", pos);
        }
        DbfField field;
        const char* name = reinterpret_cast<const char*>(header.data() + pos);
        // A name that fills all its bytes has no closing zero, so the search for one is bounded.
        field.name.assign(name, strnlen(name, kFieldNameBytes));
        field.type = static_cast<char>(header[pos + kOffFieldType]);
        field.width = header[pos + kOffFieldWidth];
        field.decimals = header[pos + kOffFieldDecimals];
        if (!valid_type(field.type)) return not_data(kDetailBadFieldType, "field type", pos);
        if (field.width == 0) return not_data(kDetailBadFieldWidth, "field width 0", pos);
        // The offset fits 16 bits: 128 fields of at most 255 bytes come to 32640.
        field.offset = static_cast<std::uint16_t>(widths);
        widths += field.width;
        fields_.push_back(field);
        pos += kDescriptorSize;
    }
    if (fields_.empty()) return not_data(kDetailEmptyFieldName, "no fields", kHeaderSize);
    // A longer record is let through here, as padding; check_record_length judges it later against
    // the file size.
    if (record_length_ < 1 + widths) {
        return not_data(kDetailRecordTooShort, "record length below the field widths",
                        kOffRecordLength);
    }
    image_length_ = static_cast<std::uint16_t>(widths);
    return Status::success();
}

// Checks the whole definition before touching the file, then builds header and end mark in one
// buffer. The finished file goes through open, so a new file passes the same checks as an old one
// and today's date, count and fields are set up in one place.
Status DbfFile::create(std::unique_ptr<File> file, const std::vector<DbfField>& fields,
                       std::unique_ptr<DbfFile>* out) {
    std::uint32_t widths = 0;
    bool memo = false;
    for (const DbfField& field : fields) {
        if (!valid_new_field(field)) {
            return Status::error(Code::invalid, kDetailBadFieldDefinition,
                                 "unusable field definition: " + field.name);
        }
        widths += field.width;
        memo = memo || field.type == 'M';
    }
    if (fields.empty() || fields.size() > kMaxFields || 1 + widths > kMaxRecordLength) {
        return Status::error(Code::invalid, kDetailBadFieldDefinition, "unusable field list");
    }
    std::size_t header_length = kHeaderSize + kDescriptorSize * fields.size() + 1;
    // One byte more than the header, for the end mark of a file without records. The zero fill
    // also supplies the record count of 0 and the padding after short field names.
    std::vector<std::uint8_t> bytes(header_length + 1, 0);
    UpdateDate today = today_local();
    bytes[kOffVersion] = memo ? kVersionMemo : kVersionPlain;
    // Stored as years since 1900, for example 126 for 2026, which decode_date reads back as the
    // same year.
    bytes[1] = static_cast<std::uint8_t>(today.year - 1900);
    bytes[2] = static_cast<std::uint8_t>(today.month);
    bytes[3] = static_cast<std::uint8_t>(today.day);
    put_u16(bytes, kOffHeaderLength, static_cast<std::uint16_t>(header_length));
    put_u16(bytes, kOffRecordLength, static_cast<std::uint16_t>(1 + widths));
    bytes[kOffLanguage] = kCodePage437;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint8_t* d = bytes.data() + kHeaderSize + kDescriptorSize * i;
        std::memcpy(d, fields[i].name.data(), fields[i].name.size());
        d[kOffFieldType] = static_cast<std::uint8_t>(fields[i].type);
        d[kOffFieldWidth] = fields[i].width;
        d[kOffFieldDecimals] = fields[i].decimals;
    }
    bytes[header_length - 1] = kHeaderEnd;
    bytes[header_length] = kFileEnd;
    // Old contents go first, so nothing of a longer earlier file remains behind the new end mark.
    // If the write then fails, the old contents are already gone.
    Status status = file->truncate(0);
    if (status.ok()) status = file->write_at(0, bytes.data(), bytes.size());
    if (!status.ok()) return status;
    return open(std::move(file), true, out);
}

// Records are numbered from 1, and count_ includes appends still in memory. In an empty file every
// number is refused.
Status DbfFile::check_record(std::uint32_t rec) const {
    if (rec < 1 || rec > count_) {
        return Status::error(
            Code::out_of_range, kDetailRecordOutside,
            "record " + std::to_string(rec) + " outside 1.." + std::to_string(count_));
    }
    return Status::success();
}

Status DbfFile::check_writable() const {
    if (writable_) return Status::success();
    return Status::error(Code::invalid, kDetailReadOnly, "the data file is open read-only");
}

namespace {
constexpr std::size_t kBlockBytes = 4096;
constexpr std::size_t kCacheBlocks = 8192;      // 32 MiB
constexpr std::uint32_t kReadAheadBlocks = 16;  // a scan in record order: 64 KiB per read
}  // namespace

Status DbfFile::load_blocks(std::uint32_t first, std::uint32_t count) {
    // Read-ahead stops at the block holding the end of the records on disk. Appends not yet
    // flushed are left out, as their bytes are not in the file.
    std::uint64_t records_end = record_offset(written_count_ + 1);
    std::uint64_t last_needed = (records_end + kBlockBytes - 1) / kBlockBytes;
    if (first + std::uint64_t{count} > last_needed)
        count = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, last_needed - first));
    // Kept between loads: zeroed once when it grows, not on every read-ahead.
    std::vector<std::uint8_t>& bytes = load_buffer_;
    if (bytes.size() < std::size_t{count} * kBlockBytes)
        bytes.resize(std::size_t{count} * kBlockBytes);
    std::size_t got = 0;
    Status status = file_->read_at(std::uint64_t{first} * kBlockBytes, bytes.data(),
                                   std::size_t{count} * kBlockBytes, &got);
    if (!status.ok()) return status;
    if (blocks_.size() < first + std::size_t{count}) blocks_.resize(first + std::size_t{count});
    // Stops where the read stopped, so no block is made for a part of the file that gave no bytes.
    for (std::uint32_t i = 0; i < count && std::size_t{i} * kBlockBytes < got; ++i) {
        std::uint32_t number = first + i;
        // A block already held stays as it is, which also keeps it from being entered in loaded_ a
        // second time.
        if (blocks_[number]) continue;
        auto block = std::make_unique<Block>();
        auto from = bytes.begin() + static_cast<std::ptrdiff_t>(std::size_t{i} * kBlockBytes);
        // The last block of the file may be short; its size tells later readers how far its bytes
        // reach.
        std::size_t length = std::min(kBlockBytes, got - std::size_t{i} * kBlockBytes);
        block->bytes.assign(from, from + static_cast<std::ptrdiff_t>(length));
        blocks_[number] = std::move(block);
        if (loaded_.size() < kCacheBlocks) {
            loaded_.push_back(number);
        } else {
            // loaded_ works as a ring: once full, the slot at evict_at_ gives up its block to the
            // new one. The slot may name this very block, when write_through dropped it and it has
            // just been read again; resetting it then would throw away the new copy.
            if (loaded_[evict_at_] != number) blocks_[loaded_[evict_at_]].reset();
            loaded_[evict_at_] = number;
            evict_at_ = (evict_at_ + 1) % loaded_.size();
        }
    }
    return Status::success();
}

// Looks only at what is already held and never reads the file. Null therefore means "not at hand",
// not "no such record". A record that straddles two blocks also gives null, because it has no
// single run of bytes to point to.
const std::uint8_t* DbfFile::loaded_record(std::uint32_t rec) const {
    if (const std::uint8_t* record = window_record(rec); record != nullptr) return record;
    if (blocks_.empty() || rec < 1 || rec > written_count_ || rec > count_) return nullptr;
    const std::uint64_t offset = record_offset(rec);
    const auto number = static_cast<std::size_t>(offset / kBlockBytes);
    const std::size_t within = offset % kBlockBytes;
    if (number >= blocks_.size() || !blocks_[number] ||
        within + record_length_ > blocks_[number]->bytes.size()) {
        return nullptr;
    }
    return blocks_[number]->bytes.data() + within;
}

// Gives a pointer into one of the internal buffers, which later reads, writes and appends may
// reuse, so it should be used at once. Null is an ordinary answer: a file not read from memory is
// not asked for the record, and a failed read is not reported.
const std::uint8_t* DbfFile::peek_record(std::uint32_t rec) {
    if (rec < 1 || rec > count_) return nullptr;
    if (rec > written_count_) return appended_record(rec);
    if (const std::uint8_t* record = loaded_record(rec); record != nullptr) return record;
    if (const std::uint8_t* record = mapped_record(rec, true); record != nullptr) return record;
    if (!file_->reads_from_memory()) return nullptr;
    const std::uint8_t* record = nullptr;
    return cached_record(rec, &record).ok() ? record : nullptr;
}

// With ahead set, the copy is kept under its record number for the read that follows; without it,
// the copy serves this call alone. Record 0 marks a slot as empty, since records start at 1.
const std::uint8_t* DbfFile::mapped_record(std::uint32_t rec, bool ahead) {
    if (rec < 1 || rec > written_count_ || !file_->reads_from_memory()) return nullptr;
    if (scan_step(rec)) return nullptr;  // read_window serves a scan
    // The read-ahead looks at the record after the one read next: its last two copies are kept,
    // so that a record is copied once.  A read takes the copy, so that reading the record again
    // later copies it anew, as it is then.
    for (MappedCopy& copy : mapped_copies_) {
        if (copy.record != rec) continue;
        if (!ahead) copy.record = 0;
        return copy.bytes.data();
    }
    // A read copies over the older copy, so as not to lose the read-ahead's newest.
    if (ahead) newest_copy_ ^= 1;
    // With newest_copy_ at 0, a read-ahead first flips it to 1 and fills slot 1; a plain read
    // after that fills slot 0.
    MappedCopy& copy = mapped_copies_[ahead ? newest_copy_ : newest_copy_ ^ 1];
    // Unlabelled before it is overwritten, so a failed copy cannot pass for the record that was
    // there before.
    copy.record = 0;
    if (copy.bytes.size() != record_length_) copy.bytes.resize(record_length_);
    // Not through read_at: a record the mapping cannot give is read by the caller, which says
    // why when that fails too.
    if (!file_->copy_in_memory(record_offset(rec), copy.bytes.data(), record_length_))
        return nullptr;
    if (ahead) copy.record = rec;
    return copy.bytes.data();
}

// Needs a record that is already in the file, as both callers ensure. The pointer handed out leads
// into the window, a mapped copy, a cached block or straddle_, and holds only until that buffer is
// used again.
Status DbfFile::cached_record(std::uint32_t rec, const std::uint8_t** out) {
    std::uint64_t offset = record_offset(rec);
    std::uint64_t end = offset + record_length_;
    // A file read through a mapping is memory already: no block kept.  A scan in record order
    // copies the records ahead of it (behind it, going back) in one read.
    if (file_->reads_from_memory()) {
        if (scan_step(rec)) return read_window(rec, rec == last_read_ + 1, out);
        if (const std::uint8_t* record = mapped_record(rec, false); record != nullptr) {
            *out = record;
            return Status::success();
        }
        // mapped_record could not read it: read again to say why.
        straddle_.resize(record_length_);
        std::size_t got = 0;
        if (Status status = file_->read_at(offset, straddle_.data(), record_length_, &got);
            !status.ok()) {
            return status;
        }
        if (got < record_length_) {
            return Status::error(Code::corrupt, kDetailRecordMissing,
                                 "the file ends inside record " + std::to_string(rec), offset);
        }
        *out = straddle_.data();
        return Status::success();
    }
    auto first = static_cast<std::uint32_t>(offset / kBlockBytes);
    // The last byte, not the end, decides the block: a record on bytes 4000 to 4095 ends at 4096
    // but lies wholly in block 0.
    auto last = static_cast<std::uint32_t>((end - 1) / kBlockBytes);
    bool sequential = rec == last_read_ + 1;
    for (std::uint32_t number = first; number <= last; ++number) {
        if (number < blocks_.size() && blocks_[number]) continue;
        // After the record before it, a missing block brings 16 along. Any other read loads just
        // the blocks from here to the end of the record.
        std::uint32_t count = sequential ? kReadAheadBlocks : last - number + 1;
        if (Status status = load_blocks(number, count); !status.ok()) return status;
    }
    auto covered = [&](std::uint32_t number) {
        std::uint64_t block_end =
            std::uint64_t{number} * kBlockBytes +
            (number < blocks_.size() && blocks_[number] ? blocks_[number]->bytes.size() : 0);
        // A block need only reach the record's end or its own, whichever comes first: for a record
        // from 4090 to 4110, block 0 must reach 4096 and block 1 must reach 4110.
        return block_end >= std::min<std::uint64_t>(end, std::uint64_t{number + 1} * kBlockBytes);
    };
    for (std::uint32_t number = first; number <= last; ++number) {
        if (!covered(number)) {
            return Status::error(Code::corrupt, kDetailRecordMissing,
                                 "the file ends inside record " + std::to_string(rec), offset);
        }
    }
    std::size_t within = offset % kBlockBytes;
    if (first == last) {
        *out = blocks_[first]->bytes.data() + within;
        return Status::success();
    }
    // Joins the pieces of a record that crosses a block boundary. A 20-byte record at 4090 takes 6
    // bytes from block 0 and 14 from the start of block 1.
    straddle_.resize(record_length_);
    std::size_t done = 0;
    for (std::uint32_t number = first; number <= last; ++number) {
        const std::vector<std::uint8_t>& bytes = blocks_[number]->bytes;
        std::size_t from = number == first ? within : 0;
        std::size_t n = std::min(bytes.size() - from, straddle_.size() - done);
        std::memcpy(straddle_.data() + done, bytes.data() + from, n);
        done += n;
    }
    *out = straddle_.data();
    return Status::success();
}

Status DbfFile::read_window(std::uint32_t rec, bool forward, const std::uint8_t** out) {
    constexpr std::uint64_t kWindowBytes = kReadAheadBlocks * kBlockBytes;
    const std::uint64_t records_start = record_offset(1);
    const std::uint64_t records_end = record_offset(written_count_ + 1);
    const std::uint64_t offset = record_offset(rec);
    // Whole records only, none past the last one the file counts.
    const std::uint64_t span = std::max<std::uint64_t>(1, kWindowBytes / record_length_);
    // Going forward the window starts at the record; going back it ends with it. At 100 bytes a
    // record the span is 655, so reading record 1000 backwards loads 346 to 1000. Near the start,
    // for example at record 200, the window begins at record 1.
    const std::uint64_t first =
        forward ? offset
                : records_start + (rec > span ? std::uint64_t{rec} - span : 0) * record_length_;
    const std::uint64_t length = std::min(span * record_length_, records_end - first);
    window_.resize(length);
    std::size_t got = 0;
    Status status = file_->read_at(first, window_.data(), length, &got);
    // Cut to what was really read, or emptied on failure, so loaded_record cannot find bytes the
    // file did not give.
    window_.resize(status.ok() ? got : 0);
    window_offset_ = first;
    if (!status.ok()) return status;
    if (offset + record_length_ > first + got) {
        return Status::error(Code::corrupt, kDetailRecordMissing,
                             "the file ends inside record " + std::to_string(rec), offset);
    }
    *out = window_.data() + (offset - first);
    return Status::success();
}

// Writes to the file first and then brings the window and cached blocks up to date, so a later
// read from memory sees the new bytes. Writing past it would leave old data in those copies.
Status DbfFile::write_through(std::uint64_t offset, const std::uint8_t* bytes, std::size_t length) {
    Status status = file_->write_at(offset, bytes, length);
    written_ = true;
    // Both mapped copies are given up whatever was written; the next read-ahead makes them anew.
    for (MappedCopy& copy : mapped_copies_) copy.record = 0;
    std::uint64_t end = offset + length;
    // Only the shared part is copied. With a window over bytes 1000 to 1999, a write of 20 bytes
    // at 1990 updates the last 10 bytes of the window.
    if (!window_.empty() && offset < window_offset_ + window_.size() && end > window_offset_) {
        if (!status.ok()) {
            window_.clear();  // what the file holds now is not known
        } else {
            const std::uint64_t from = std::max(offset, window_offset_);
            const std::uint64_t to = std::min(end, window_offset_ + window_.size());
            std::memcpy(window_.data() + (from - window_offset_), bytes + (from - offset),
                        to - from);
        }
    }
    for (std::uint64_t number = offset / kBlockBytes;
         length > 0 && number <= (end - 1) / kBlockBytes && number < blocks_.size(); ++number) {
        std::unique_ptr<Block>& block = blocks_[number];
        if (!block) continue;
        std::uint64_t block_start = number * kBlockBytes;
        std::uint64_t from = std::max(offset, block_start);
        std::uint64_t to = std::min(end, block_start + kBlockBytes);
        // A block that ends short of what was written (the old end of the file), or a failed
        // write, leaves the block unknown: it is read again when needed.
        if (!status.ok() || to - block_start > block->bytes.size()) {
            block.reset();
            continue;
        }
        std::memcpy(block->bytes.data() + (from - block_start), bytes + (from - offset), to - from);
    }
    return status;
}

// Tries the sources in turn: window or cached block, the append buffer, then the mapping. False
// covers both a number out of range and a record that must be read from the file; read_record
// tells the two apart.
bool DbfFile::read_record_in_memory(std::uint32_t rec, MutableBytes image, bool* deleted,
                                    bool* odd_flag) {
    assert(image.size() >= image_length_);
    const std::uint8_t* record = loaded_record(rec);
    if (record == nullptr && rec > written_count_ && rec <= count_) record = appended_record(rec);
    if (record == nullptr) record = mapped_record(rec, false);
    if (record == nullptr) return false;
    copy_out(rec, record, image, deleted, odd_flag);
    return true;
}

Status DbfFile::read_record(std::uint32_t rec, MutableBytes image, bool* deleted) {
    // Most reads find the record in memory: that case first, without the checks that build a
    // status on the way.
    bool odd_flag = false;
    if (!read_record_in_memory(rec, image, deleted, &odd_flag)) {
        Status status = check_record(rec);
        if (!status.ok()) return status;
        const std::uint8_t* record = nullptr;
        if (status = cached_record(rec, &record); !status.ok()) return status;
        copy_out(rec, record, image, deleted, &odd_flag);
    }
    Status result = Status::success();
    // An odd flag byte does not fail the read: the status stays a success and only its detail
    // tells of it.
    if (odd_flag) result.detail = kDetailOddFlag;
    return result;
}

// The image must hold at least image_length_ bytes; that is not checked here. Padding beyond the
// fields is left as it was.
Status DbfFile::write_record(std::uint32_t rec, Bytes image) {
    Status status = check_writable();
    if (status.ok()) status = check_record(rec);
    if (!status.ok()) return status;
    // The flag byte stays as it is: only delete/undelete change it.
    if (rec > written_count_) {
        // The record is still in the append buffer, so changing it there is enough. The flush will
        // write it and the header date together.
        std::memcpy(appended_record(rec) + 1, image.data(), image_length_);
        return Status::success();
    }
    status = write_through(record_offset(rec) + 1, image.data(), image_length_);
    if (!status.ok()) return status;
    return touch_header();
}

// The new record can be read at once under the number returned, but reaches the file only with a
// flush. appended_ holds exactly the records from written_count_ + 1 to count_, each
// record_length_ bytes long.
Status DbfFile::append_record(Bytes image, std::uint32_t* rec) {
    constexpr std::size_t kAppendBuffer = 64 * 1024;
    Status status = check_writable();
    if (!status.ok()) return status;
    if (count_ == UINT32_MAX) {
        return Status::error(Code::no_space, kDetailRecordLimit, "record count limit");
    }
    std::size_t at = appended_.size();
    // The blanks set the flag byte to "not deleted" and fill any padding after the fields.
    appended_.resize(at + record_length_, std::uint8_t{' '});
    std::memcpy(appended_.data() + at + 1, image.data(), image_length_);
    ++count_;
    // Flushes as soon as another record would not fit: with 100-byte records after the 655th, at
    // 65500 bytes.
    if (appended_.size() + record_length_ > kAppendBuffer) {
        status = flush();
        if (!status.ok()) {
            // This append fails; the earlier ones stay in memory for the next flush.
            appended_.resize(at);
            --count_;
            return status;
        }
    }
    *rec = count_;
    return Status::success();
}

Status DbfFile::flush() {
    if (appended_.empty()) return Status::success();
    // The mark goes out in the same write as the records, whose first byte lands on the old mark.
    // It is taken off again before the status is looked at, so the buffer holds whole records
    // whether or not the write succeeded.
    appended_.push_back(kFileEnd);
    Status status =
        write_through(record_offset(written_count_ + 1), appended_.data(), appended_.size());
    appended_.pop_back();
    if (!status.ok()) return status;
    // Only now may the header count the records.
    status = write_header_count(count_);
    // If the header write fails, written_count_ and the buffer stay as they are, and the next
    // flush writes the same records to the same place again.
    if (!status.ok()) return status;
    written_count_ = count_;
    appended_.clear();
    return Status::success();
}

// flush alone only passes the bytes to the file object; the second step asks that object to sync
// them.
Status DbfFile::sync() {
    if (Status status = flush(); !status.ok()) return status;
    return file_->sync();
}

// Writes out the appends still waiting. A destructor cannot return the status, so a caller that
// must know whether they were written calls sync first. After a failed open the buffer is empty
// and nothing is written.
DbfFile::~DbfFile() {
    if (writable_) flush();
}

// Changes the flag byte alone. The record keeps its number and contents, so undeleting brings it
// back as it was.
Status DbfFile::set_deleted(std::uint32_t rec, bool deleted) {
    Status status = check_writable();
    if (status.ok()) status = check_record(rec);
    if (!status.ok()) return status;
    std::uint8_t flag = deleted ? kDeleted : kLive;
    if (rec > written_count_) {
        *appended_record(rec) = flag;
        return Status::success();
    }
    status = write_through(record_offset(rec), &flag, 1);
    if (!status.ok()) return status;
    return touch_header();
}

Status DbfFile::write_header_count(std::uint32_t count) {
    // Bytes 1..7: the last-update date and the record count, in one write.
    std::uint8_t bytes[7];
    bytes[0] = static_cast<std::uint8_t>(today_.year - 1900);
    bytes[1] = static_cast<std::uint8_t>(today_.month);
    bytes[2] = static_cast<std::uint8_t>(today_.day);
    // Position 3 of this buffer is byte 4 of the file, after the three date bytes.
    put_u32(MutableBytes(bytes, 7), 3, count);
    Status status = write_through(kOffYear, bytes, sizeof bytes);
    // Remembered only once it is on disk, so after a failure touch_header tries again at the next
    // change.
    if (status.ok()) last_update_ = today_;
    return status;
}

// Saves a header write on most changes: after the first one has stored today_, later changes
// through this object find the same day and write nothing here.
Status DbfFile::touch_header() {
    bool same_day = last_update_.year == today_.year && last_update_.month == today_.month &&
                    last_update_.day == today_.day;
    // The count on disk: appends still in memory are not in the file yet.
    return same_day ? Status::success() : write_header_count(written_count_);
}

// Fills 14 bytes per field: the name from byte 0, padded with zeros, then type, width and decimals
// at 11, 12 and 13. Fields that do not fit whole are left out without notice: a 30-byte buffer
// takes two entries and keeps its last 2 bytes unchanged.
void DbfFile::field_table(MutableBytes out) const {
    constexpr std::size_t kEntry = 14;
    for (std::size_t i = 0; i < fields_.size() && (i + 1) * kEntry <= out.size(); ++i) {
        std::uint8_t* entry = out.data() + i * kEntry;
        std::memset(entry, 0, kEntry);
        std::memcpy(entry, fields_[i].name.data(), fields_[i].name.size());
        entry[11] = static_cast<std::uint8_t>(fields_[i].type);
        entry[12] = fields_[i].width;
        entry[13] = fields_[i].decimals;
    }
}

}  // namespace qb::engine

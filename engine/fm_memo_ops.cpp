// File manager operations on memo files.
#include <algorithm>

#include "engine/detail_codes.h"
#include "engine/file_manager.h"

namespace qb::engine {

std::uint16_t FileManager::open_memo(int memo, std::string_view path) {
    begin(FmOp::open_memo);
    if (memo < 0 || memo >= kMemoFiles) return usage(kDetailBadFileNumber, kFmDataFile);
    close_memo(memo);
    begin(FmOp::open_memo);
    ResidentFile& slot = table_->memo[memo];
    std::uint16_t read_only = 0;
    Status status = open_descriptor(path, &slot, &read_only);
    if (status.ok()) {
        status = DbtFile::open(files_.adopt(slot.descriptor, false), read_only == 0, &memo_[memo]);
    }
    if (!status.ok()) {
        close_slot(&slot);
        return fail_status(status, kFmDataFile);
    }
    return warn(read_only);
}

std::uint16_t FileManager::close_memo(int memo) {
    begin(FmOp::close_memo);
    if (memo < 0 || memo >= kMemoFiles) return usage(kDetailBadFileNumber, kFmDataFile);
    memo_[memo].reset();
    // Bindings go with the file: a buffer freed later must never be written through a stale one.
    close_slot(&table_->memo[memo]);
    return kFmOk;
}

std::uint16_t FileManager::set_memo_buffer(int memo, std::uint16_t segment) {
    begin(FmOp::set_memo_buffer);
    if (memo < 0 || memo >= kMemoFiles) return usage(kDetailBadFileNumber, kFmDataFile);
    if (far_.block(segment).empty()) return usage(kDetailNoMemoBuffer, kFmDataFile);
    table_->memo[memo].segment = segment;
    return kFmOk;
}

MutableBytes FileManager::memo_block(int memo) {
    const MutableBytes block = far_.block(table_->memo[memo].segment);
    return block.first(std::min(block.size(), kMemoBufferBytes));
}

Status FileManager::memo_buffer(int memo, MutableBytes* out) {
    *out = memo_block(memo);
    if (out->empty()) {
        return Status::error(Code::invalid, kDetailNoMemoBuffer, "no memo buffer is bound");
    }
    return Status::success();
}

std::uint16_t FileManager::read_memo(int memo, std::string_view reference) {
    begin(FmOp::read_memo);
    std::size_t length = 0;
    // A run through the records reads a memo for each: an attached file and a bound buffer take
    // no status on the way.
    if (memo >= 0 && memo < kMemoFiles && memo_[memo]) {
        if (const MutableBytes block = memo_block(memo); !block.empty()) {
            const Status status =
                memo_[memo]->read(reference.substr(0, kMemoReferenceLength), block, &length);
            memo_length_ = length;
            return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
        }
    }
    DbtFile* dbt = nullptr;
    MutableBytes buffer;
    Status status = attach_memo(memo, &dbt);
    if (status.ok()) status = memo_buffer(memo, &buffer);
    if (status.ok()) status = dbt->read(reference.substr(0, kMemoReferenceLength), buffer, &length);
    memo_length_ = length;
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

std::uint16_t FileManager::write_memo(int memo, std::string* reference) {
    begin(FmOp::write_memo);
    DbtFile* dbt = nullptr;
    MutableBytes buffer;
    Status status = attach_memo(memo, &dbt);
    if (status.ok()) status = memo_buffer(memo, &buffer);
    if (status.ok()) status = dbt->write(buffer, reference);
    return status.ok() ? kFmOk : fail_status(status, kFmDataFile);
}

}  // namespace qb::engine

/*
 * Opens a data file and its memo file read-only and hands out record images and memo texts. open()
 * must succeed first, because read() goes straight through dbf_. dbt_ may stay null, and memo()
 * allows for that. One buffer serves all memos and keeps the size it has grown to.
 */
#include "transfer/source_database.h"

#include "engine/dbf_format.h"
#include "engine/detail_codes.h"

namespace qb::transfer {
namespace {

constexpr std::size_t kFirstMemoBuffer = 64 * 1024;
// From 64 KiB, growing fourfold, the buffer passes 256 KiB, 1, 4 and 16 MiB and lands exactly on
// this limit.
constexpr std::size_t kLargestMemo = 64 * 1024 * 1024;

}  // namespace

std::string SourceDatabase::open(const std::string& dbf_path, const std::string& memo_path) {
    std::unique_ptr<engine::File> file;
    engine::Status status = engine::open_posix_file(dbf_path, false, false, &file);
    if (!status.ok()) return "Cannot open the data file";
    status = engine::DbfFile::open(std::move(file), false, &dbf_);
    if (!status.ok()) return "The data file cannot be read: " + status.message;
    std::uint8_t byte = 0;
    std::size_t got = 0;
    // If the byte cannot be read, language_byte_ stays 0 and the open still succeeds.
    if (dbf_->file().read_at(engine::dbf::kOffLanguage, &byte, 1, &got).ok() && got == 1)
        language_byte_ = byte;
    // A memo file that cannot be opened does not fail the open; memo() then returns false for a
    // nonzero block.
    if (!memo_path.empty() && dbf_->has_memo()) {
        std::unique_ptr<engine::File> memo;
        if (engine::open_posix_file(memo_path, false, false, &memo).ok())
            engine::DbtFile::open(std::move(memo), false, &dbt_);
    }
    memo_buffer_.resize(kFirstMemoBuffer);
    return "";
}

bool SourceDatabase::read(std::uint32_t record, std::string* image, bool* deleted) {
    image->resize(dbf_->image_length());
    auto* bytes = reinterpret_cast<std::uint8_t*>(image->data());
    return dbf_->read_record(record, MutableBytes(bytes, image->size()), deleted).ok();
}

bool SourceDatabase::memo(std::string_view reference, std::string* text) {
    text->clear();
    std::uint32_t block = 0;
    if (!engine::parse_memo_reference(reference, &block)) return false;
    // Block 0 means no memo, so an empty text is a success even without a memo file.
    if (block == 0) return true;
    if (!dbt_) return false;
    for (;;) {
        std::size_t length = 0;
        engine::Status status = dbt_->read(reference, memo_buffer_, &length);
        if (status.detail == engine::kDetailMemoTooLong && memo_buffer_.size() < kLargestMemo) {
            memo_buffer_.resize(memo_buffer_.size() * 4);
            continue;
        }
        if (!status.ok()) return false;
        text->assign(reinterpret_cast<const char*>(memo_buffer_.data()), length);
        return true;
    }
}

}  // namespace qb::transfer

// DbtFile: one open dBASE III memo file (.DBT).
//
// File layout: 512-byte blocks; block 0 is the header, memo texts start on block boundaries.
//   Block 0:
//     off  size  meaning
//     0    4     next free block: the first block after the last one in use (u32)
//     4    12    unused, zero
//     16   1     0x03 (written as two other writers do; ignored when read)
//     17   495   unused, zero
//   A memo at block b: its text from byte 512*b on, through following blocks, ended by
//   0x1A 0x1A; the rest of the last block is zero.  Readers stop at the first 0x1A (or at the end
//   of the file, for files that stop short).
//   The data file refers to the memo by its block number as 10 ASCII characters, right-aligned
//   with spaces (any alignment and leading zeros are accepted when read); 10 spaces = no memo.
//
// A changed memo is always written at the next free block, never over the old one: a crash then
// leaves the old text intact, and the header's next-free number is written only after the text,
// so a crash can waste blocks but never hands out a block that is in use.  The next-free number
// is taken as max(header, blocks in the file) because a number that is too small would make the
// next write overwrite a memo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/file_io.h"
#include "records/byte_order.h"

namespace qb::engine {

inline constexpr std::size_t kMemoBlock = 512;

// The offsets of block 0 above.
namespace dbt {
inline constexpr std::size_t kOffNextFree = 0;
inline constexpr std::size_t kOffVersion = 16;
inline constexpr std::uint8_t kVersion = 0x03;
inline constexpr std::uint8_t kTextEnd = 0x1A;
}  // namespace dbt
inline constexpr std::size_t kMemoBufferBytes = 5008;  // text and its terminating NUL
inline constexpr std::size_t kMemoReferenceLength = 10;

class DbtFile {
  public:
    static Status open(std::unique_ptr<File> file, bool writable, std::unique_ptr<DbtFile>* out);
    static Status create(std::unique_ptr<File> file, std::unique_ptr<DbtFile>* out);

    // Reads the memo named by a 10-character reference into buffer as NUL-terminated text
    // (blank reference: empty text).  A memo longer than buffer.size() - 1 is cut and reported
    // with kDetailMemoTooLong.  *length receives the text length.
    Status read(std::string_view reference, MutableBytes buffer, std::size_t* length);
    // Stores text (up to its first NUL) as a new memo; *reference receives the 10 characters
    // to keep in the memo field (10 spaces for an empty text, which uses no block).
    Status write(Bytes text, std::string* reference);

    // A read-ahead hint: starts fetching the start of the memo the reference names into the
    // processor's cache (a reference that names none is ignored).
    void prefetch(std::string_view reference);
    File& file() { return *file_; }
    Status sync() { return file_->sync(); }

  private:
    DbtFile() = default;
    Status load_header();
    // parse_memo_reference, taking the block from the read-ahead's last two when it parsed the
    // same reference (it runs one memo ahead of the reads).
    bool block_of(std::string_view reference, std::uint32_t* block) const;

    struct Parsed {  // a 10-character reference as two numbers, and its block (0: none)
        std::uint64_t head = 0;
        std::uint16_t tail = 0;
        std::uint32_t block = 0;
    };
    Parsed parsed_[2];
    std::uint8_t newest_parsed_ = 0;

    std::unique_ptr<File> file_;
    std::uint32_t next_free_ = 1;
    bool writable_ = false;
};

// Parses a memo reference; false when it is neither blank nor a block number.  0 = blank.
bool parse_memo_reference(std::string_view reference, std::uint32_t* block);

}  // namespace qb::engine

// Byte layout of a dBASE III .NDX file and its codec.  All integers little-endian; a page is
// 512 bytes; page 0 is the header, pages 1..T-1 tree pages in no particular order.
//
// Header (page 0)
//   off size meaning
//     0    4  root page number (1 <= root < T)
//     4    4  T: pages in the file, header included = number of the next new page
//     8    4  reserved; other tools keep counters here.  Never read.  We write 0 except byte 9,
//             a type letter ('C', 'F' numeric, 'D' date) that one other writer needs and every
//             reader ignores; on reading, byte 9 = 'D' is only a hint that the keys are dates
//    12    2  K: key length, 1..100 (8 for numeric and date keys)
//    14    2  M: keys per page = (512 - 8) / G
//    16    2  key type: 0 character, 1 numeric or date
//    18    2  G: entry (group) length = K + 8 rounded up to a multiple of 4
//    20    3  reserved, written 0, never read (one writer keeps a counter in byte 20)
//    23    1  unique flag: 1 = only the first record of each key is indexed
//    24  ...  key expression text, NUL-terminated, rest of the page zero
//
// Tree page
//   off      size meaning
//     0         4  n: keys in this page (only the low 16 bits are read; 32 bits written)
//     4 + i*G   4  child page of entry i (0 in a leaf: a page is a leaf when entry 0's child is 0)
//     8 + i*G   4  record number of entry i (0 in an interior page)
//    12 + i*G   K  key of entry i, then G - 8 - K zero bytes
//     4 + n*G   4  interior pages only: the rightmost child, which has no key in this page
//
// Interior entry i carries the highest key found under child i; every key under the rightmost
// child is >= the last key.  All leaves are at one depth; leaves are not linked to each other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/detail_codes.h"
#include "engine/ndx_file.h"
#include "engine/status.h"

namespace qb::engine {

inline constexpr std::size_t kNdxPageSize = 512;

// The offsets of the tables above.
namespace ndx {
inline constexpr std::size_t kOffRoot = 0;
inline constexpr std::size_t kOffPageCount = 4;
inline constexpr std::size_t kOffTypeHint = 9;
inline constexpr std::size_t kOffKeyLength = 12;
inline constexpr std::size_t kOffKeysPerPage = 14;
inline constexpr std::size_t kOffKeyType = 16;
inline constexpr std::size_t kOffGroupLength = 18;
inline constexpr std::size_t kOffUnique = 23;
inline constexpr std::size_t kOffExpression = 24;

inline constexpr std::size_t kOffKeyCount = 0;    // tree page: n
inline constexpr std::size_t kOffEntries = 4;     // tree page: entry 0
inline constexpr std::size_t kOffEntryChild = 0;  // within an entry
inline constexpr std::size_t kOffEntryRecord = 4;
inline constexpr std::size_t kOffEntryKey = 8;
inline constexpr std::size_t kEntryOverhead = 8;  // child and record before the key
inline constexpr std::size_t kPageOverhead = 8;   // n, and the rightmost child
}  // namespace ndx
inline constexpr int kNdxMaxDepth = 32;  // deeper than any tree 2^32 entries can need
using NdxPageBytes = std::array<std::uint8_t, kNdxPageSize>;

// Index statuses carry the kDetailIndex... codes of detail_codes.h.

struct NdxHeader {
    std::uint32_t root = 1;
    std::uint32_t page_count = 2;     // T
    std::uint16_t key_length = 0;     // K
    std::uint16_t keys_per_page = 0;  // M
    std::uint16_t group_length = 0;   // G
    IndexInfo info;
};

// G and M for a key length, as every writer computes them.
std::uint16_t ndx_group_length(std::uint16_t key_length);
std::uint16_t ndx_keys_per_page(std::uint16_t key_length);

// Decodes and validates page 0.  file_size is the file's length in bytes.
Status decode_ndx_header(std::span<const std::uint8_t> page, std::uint64_t file_size,
                         NdxHeader* out);
NdxPageBytes encode_ndx_header(const NdxHeader& header);

// One entry of a page.  The key views the page's memory: it stays valid until the page changes.
struct NdxEntry {
    std::uint32_t child = 0;   // interior: page below; leaf: 0
    std::uint32_t record = 0;  // leaf: DBF record number; interior: not used
    std::string_view key;      // K bytes
};

// A tree page in memory, held in the file's own layout (entry i at 4 + i*G: child, record, key),
// so that a page is read straight into it and a key is a view of it rather than a copy of its
// own.  There is room for one entry more than a page holds: an insert may fill a page past M just
// before the page is split.
class NdxPage {
  public:
    std::uint32_t number = 0;
    bool leaf = true;
    std::uint32_t right_child = 0;  // interior only

    // Takes the entry layout of the index (K and G) and empties the page.
    void shape(const NdxHeader& header);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::uint32_t child(std::size_t i) const {
        return i < count_ ? load(i, ndx::kOffEntryChild) : right_child;
    }
    std::uint32_t record(std::size_t i) const { return load(i, ndx::kOffEntryRecord); }
    std::string_view key(std::size_t i) const {
        return {reinterpret_cast<const char*>(at(i) + ndx::kOffEntryKey), key_length_};
    }
    NdxEntry entry(std::size_t i) const { return {child(i), record(i), key(i)}; }
    NdxEntry back() const { return entry(count_ - 1); }

    // Changes.  A key shorter than K is filled with zero bytes; the key may view this page.
    void insert(std::size_t i, std::uint32_t child, std::uint32_t record, std::string_view key);
    void push_back(std::uint32_t child, std::uint32_t record, std::string_view key) {
        insert(count_, child, record, key);
    }
    void erase(std::size_t i);
    void set_child(std::size_t i, std::uint32_t child);
    void set_key(std::size_t i, std::string_view key);
    void truncate(std::size_t n);  // keeps the first n entries
    void clear() { count_ = 0; }
    // Entries [first, size()) of `from` become this page's entries.
    void assign_tail(const NdxPage& from, std::size_t first);

    // The 512 bytes a page is read into before decode_ndx_image.
    std::span<std::uint8_t, kNdxPageSize> image() {
        return std::span<std::uint8_t, kNdxPageSize>(bytes_.data(), kNdxPageSize);
    }

  private:
    friend Status decode_ndx_image(const NdxHeader& header, std::uint32_t number, NdxPage* page);
    static constexpr std::size_t kCapacity = kNdxPageSize + ndx::kEntryOverhead + kMaxKeyLength;
    const std::uint8_t* at(std::size_t i) const {
        return bytes_.data() + ndx::kOffEntries + i * group_length_;
    }
    std::uint8_t* at(std::size_t i) { return bytes_.data() + ndx::kOffEntries + i * group_length_; }
    std::uint32_t load(std::size_t i, std::size_t field) const {
        const std::uint8_t* b = at(i) + field;
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
    void store(std::size_t i, std::size_t field, std::uint32_t value);

    std::uint16_t key_length_ = 0;
    std::uint16_t group_length_ = 0;
    std::uint32_t count_ = 0;
    std::array<std::uint8_t, kCapacity> bytes_;
};

// Decodes one tree page and checks what one page can tell: n <= M, leaf and interior entries
// consistent, child pointers inside 1..T-1 and not the page itself, leaf records non-zero.
// Key order is not checked here (the checker wants to see out-of-order pages); see
// check_page_order.  After a failure *out holds no entries.
Status decode_ndx_page(std::span<const std::uint8_t> bytes, const NdxHeader& header,
                       std::uint32_t number, NdxPage* out);
// The same for the bytes read into page->image().
Status decode_ndx_image(const NdxHeader& header, std::uint32_t number, NdxPage* page);
NdxPageBytes encode_ndx_page(const NdxPage& page, const NdxHeader& header);
Status check_page_order(const NdxPage& page, KeyType type);

// Key order: character keys as unsigned bytes, numeric and date keys by value (NaN last).
int compare_keys(KeyType type, std::string_view a, std::string_view b);

}  // namespace qb::engine

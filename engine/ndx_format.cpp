/*
 * Converts index pages between their 512-byte file form and memory, edits decoded pages in place
 * and defines the order of keys. A header is decoded first, since its key length, entry length and
 * page count set the layout and the limits by which tree pages are then read. A tree page stays in
 * the file's byte layout, except that its entry count and rightmost child are held as separate
 * members while it is edited and are written back on encoding. Decoding checks structure within
 * one page; key order is a separate check that uses the same comparison as other callers of
 * compare_keys.
 */
#include "engine/ndx_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/detail_codes.h"
#include "records/byte_order.h"

namespace qb::engine {
namespace {

using namespace ndx;

// Every offset below lies inside the 512-byte page (4 + M*G + 4 <= 512); the byte codec would
// read 0 and write nothing outside it.

Status header_fault(std::uint16_t detail, std::string message, std::uint64_t offset) {
    return Status::error(Code::corrupt, detail, "index header: " + std::move(message), offset);
}

// The reported offset is the start of the page in the file, so page 3 gives 1536.
Status page_fault(std::uint32_t number, std::string message) {
    return Status::error(Code::corrupt, kDetailIndexPage,
                         "index page " + std::to_string(number) + ": " + std::move(message),
                         std::uint64_t{number} * kNdxPageSize);
}

// Reads fixed offsets, so the caller must have made sure of a full page first. On failure h is
// partly filled; decode_ndx_header passes a local header, which keeps its own output untouched.
Status check_layout(Bytes page, NdxHeader* h) {
    h->key_length = u16_at(page, kOffKeyLength);
    h->keys_per_page = u16_at(page, kOffKeysPerPage);
    std::uint16_t type = u16_at(page, kOffKeyType);
    h->group_length = u16_at(page, kOffGroupLength);
    if (h->key_length == 0 || h->key_length > kMaxKeyLength)
        return header_fault(kDetailIndexKeyLength,
                            "key length " + std::to_string(h->key_length) + " outside 1..100",
                            kOffKeyLength);
    if (type > 1 || (type == 1 && h->key_length != kNumericKeyLength))
        return header_fault(kDetailIndexKeyType,
                            "key type " + std::to_string(type) + " with key length " +
                                std::to_string(h->key_length),
                            kOffKeyType);
    // G and M must equal the computed values exactly. Entry offsets are built from them, so this
    // is what keeps entry M - 1 and the rightmost pointer inside the page.
    if (h->group_length != ndx_group_length(h->key_length))
        return header_fault(kDetailIndexGroupLength,
                            "entry length " + std::to_string(h->group_length) +
                                " does not fit key length " + std::to_string(h->key_length),
                            kOffGroupLength);
    if (h->keys_per_page != ndx_keys_per_page(h->key_length))
        return header_fault(kDetailIndexGroupLength,
                            "keys per page " + std::to_string(h->keys_per_page) +
                                " does not fit key length " + std::to_string(h->key_length),
                            kOffKeysPerPage);
    h->info.key_length = h->key_length;
    h->info.type = type == 0 ? KeyType::character
                             : (page[kOffTypeHint] == 'D' ? KeyType::date : KeyType::numeric);
    return Status::success();
}

// Puts the first byte in the most significant place, so comparing two words as integers gives the
// same answer as comparing their bytes from left to right. The copy avoids an unaligned read, as
// keys start at arbitrary addresses.
std::uint64_t big_endian_word(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// The order of n bytes as unsigned bytes, eight at a time: keys of one page mostly differ in
// their first eight bytes, which this tells without a call.
int compare_bytes(const char* a, const char* b, std::size_t n) {
    // Ten bytes take one round here and leave two for the loop below. Both buffers must hold n
    // bytes.
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        const std::uint64_t x = big_endian_word(a);
        const std::uint64_t y = big_endian_word(b);
        if (x != y) return x < y ? -1 : 1;
    }
    // Without the unsigned casts a byte such as 0x80 would sort before 0x7F where char is signed.
    for (; n > 0; ++a, ++b, --n) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Adding 3 and clearing the low two bits rounds up to a multiple of 4: K = 10 gives 21, then 20,
// while K = 8 stays at 16.
std::uint16_t ndx_group_length(std::uint16_t key_length) {
    return static_cast<std::uint16_t>((key_length + kEntryOverhead + 3) & ~3);
}

// The division drops the unused rest of the page: K = 10 gives 504 / 20 = 25 entries, K = 100
// gives 504 / 108 = 4.
std::uint16_t ndx_keys_per_page(std::uint16_t key_length) {
    return static_cast<std::uint16_t>((kNdxPageSize - kPageOverhead) /
                                      ndx_group_length(key_length));
}

Status decode_ndx_header(Bytes page, std::uint64_t file_size, NdxHeader* out) {
    if (page.size() < kNdxPageSize || file_size < kNdxPageSize)
        return Status::error(Code::not_this_kind, kDetailIndexShortHeader,
                             "index file shorter than its 512-byte header");
    NdxHeader h;
    if (Status s = check_layout(page, &h); !s.ok()) return s;
    h.root = u32_at(page, kOffRoot);
    h.page_count = u32_at(page, kOffPageCount);
    // A trailing partial page does not count: 1300 bytes hold 2 pages. The header may name fewer
    // pages than the file holds, but not more, and at least the header and one tree page.
    std::uint64_t pages_present = file_size / kNdxPageSize;
    if (h.page_count < 2 || h.page_count > pages_present)
        return header_fault(kDetailIndexPageCount,
                            "page count " + std::to_string(h.page_count) + " but the file holds " +
                                std::to_string(pages_present) + " pages",
                            kOffPageCount);
    if (h.root == 0 || h.root >= h.page_count)
        return header_fault(kDetailIndexRoot,
                            "root page " + std::to_string(h.root) + " outside 1.." +
                                std::to_string(h.page_count - 1),
                            kOffRoot);
    const std::uint8_t* text = page.data() + kOffExpression;
    // The search stops at the end of the page, so an unterminated expression is reported and not
    // read past the buffer.
    const void* nul = std::memchr(text, 0, kNdxPageSize - kOffExpression);
    if (nul == nullptr)
        return header_fault(kDetailIndexExpression, "key expression is not terminated",
                            kOffExpression);
    h.info.expression.assign(reinterpret_cast<const char*>(text),
                             static_cast<const std::uint8_t*>(nul) - text);
    h.info.unique = page[kOffUnique] != 0;
    *out = std::move(h);
    return Status::success();
}

// K, M and G are written as given, not derived here, so the caller must have set them
// consistently.
NdxPageBytes encode_ndx_header(const NdxHeader& h) {
    NdxPageBytes b{};
    put_u32(b, kOffRoot, h.root);
    put_u32(b, kOffPageCount, h.page_count);
    b[kOffTypeHint] =
        h.info.type == KeyType::character ? 'C' : (h.info.type == KeyType::date ? 'D' : 'F');
    put_u16(b, kOffKeyLength, h.key_length);
    put_u16(b, kOffKeysPerPage, h.keys_per_page);
    put_u16(b, kOffKeyType, h.info.type == KeyType::character ? 0 : 1);
    put_u16(b, kOffGroupLength, h.group_length);
    b[kOffUnique] = h.info.unique ? 1 : 0;
    // At most 487 characters are copied, which leaves the last byte of the zeroed page as the
    // terminator decode_ndx_header looks for.
    std::size_t n = std::min(h.info.expression.size(), kNdxPageSize - kOffExpression - 1);
    std::memcpy(b.data() + kOffExpression, h.info.expression.data(), n);
    return b;
}

// The page bytes, number and leaf flag are left as they were; a count of 0 is what makes the old
// entries unreachable.
void NdxPage::shape(const NdxHeader& header) {
    key_length_ = header.key_length;
    group_length_ = header.group_length;
    count_ = 0;
    right_child = 0;
}

// Writes the low byte first whatever the machine's byte order, matching load: 0x01020304 is stored
// as 04 03 02 01.
void NdxPage::store(std::size_t i, std::size_t field, std::uint32_t value) {
    std::uint8_t* b = at(i) + field;
    for (int k = 0; k < 4; ++k) b[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Needs i <= size(); i == size() moves nothing and appends. On an interior page right_child keeps
// its value, so a caller that splits a child must set the pointers on both sides of the new key
// itself.
void NdxPage::insert(std::size_t i, std::uint32_t child, std::uint32_t record,
                     std::string_view key) {
    assert(kOffEntries + (count_ + 1) * std::size_t{group_length_} <= kCapacity);
    // The key may lie in this page, where the move below would shift it.
    std::array<char, kMaxKeyLength> copy;
    const std::size_t length = std::min<std::size_t>(key.size(), key_length_);
    std::memcpy(copy.data(), key.data(), length);
    // Must run before the count grows, since the length moved is that of the old entries from i
    // on.
    std::memmove(at(i + 1), at(i), (count_ - i) * std::size_t{group_length_});
    ++count_;
    store(i, kOffEntryChild, child);
    store(i, kOffEntryRecord, record);
    std::uint8_t* k = at(i) + kOffEntryKey;
    std::memcpy(k, copy.data(), length);
    // Clears the rest of the key and the alignment padding, where bytes of the entry just moved up
    // would otherwise remain.
    std::memset(k + length, 0, group_length_ - kEntryOverhead - length);
}

// Needs i < size(), as the length below is unsigned. The rightmost child is not part of the moved
// bytes and stays in right_child.
void NdxPage::erase(std::size_t i) {
    std::memmove(at(i), at(i + 1), (count_ - i - 1) * std::size_t{group_length_});
    --count_;
}

// Reaches only entry slots: child(size()) reads right_child, but changing that pointer means
// assigning right_child directly.
void NdxPage::set_child(std::size_t i, std::uint32_t child) {
    store(i, kOffEntryChild, child);
}

void NdxPage::set_key(std::size_t i, std::string_view key) {
    const std::size_t length = std::min<std::size_t>(key.size(), key_length_);
    std::uint8_t* k = at(i) + kOffEntryKey;
    // The source may be a view into this same page and overlap the target, hence a move and not a
    // copy.
    std::memmove(k, key.data(), length);
    std::memset(k + length, 0, key_length_ - length);
}

// An n above size() changes nothing. On an interior page the caller must still choose the new
// right_child, which keeps its old value here.
void NdxPage::truncate(std::size_t n) {
    count_ = static_cast<std::uint32_t>(std::min<std::size_t>(n, count_));
}

// Takes entries and layout but not number, leaf or right_child, which the caller sets. Needs first
// <= from.size() and a different page as source, because the copy does not allow overlap.
void NdxPage::assign_tail(const NdxPage& from, std::size_t first) {
    key_length_ = from.key_length_;
    group_length_ = from.group_length_;
    count_ = static_cast<std::uint32_t>(from.count_ - first);
    std::memcpy(at(0), from.at(first), count_ * std::size_t{group_length_});
}

Status decode_ndx_page(Bytes bytes, const NdxHeader& h, std::uint32_t number, NdxPage* out) {
    // Shaping before the length check leaves the page without entries when the input is too short.
    out->shape(h);
    if (bytes.size() < kNdxPageSize) return page_fault(number, "shorter than 512 bytes");
    std::memcpy(out->image().data(), bytes.data(), kNdxPageSize);
    return decode_ndx_image(h, number, out);
}

// Works on bytes already in the page's image. The count stays 0 until the last check has passed,
// so the loop reads pointers with load: child(i) would answer right_child for every i.
Status decode_ndx_image(const NdxHeader& h, std::uint32_t number, NdxPage* out) {
    NdxPage& page = *out;
    page.shape(h);
    page.number = number;
    const std::uint32_t n = std::uint32_t{page.bytes_[kOffKeyCount]} |
                            std::uint32_t{page.bytes_[kOffKeyCount + 1]} << 8;
    // This bound comes before the loop because it keeps the reads below, up to the pointer after
    // entry n - 1, inside the 512 bytes.
    if (n > h.keys_per_page)
        return page_fault(number, std::to_string(n) + " keys, more than " +
                                      std::to_string(h.keys_per_page) + " fit");
    // The rightmost pointer of an interior page sits where entry n would begin.
    page.leaf = page.load(0, kOffEntryChild) == 0;
    // Running to n inclusive puts the rightmost pointer through the same checks: an interior page
    // with n = 3 has children 0 to 3 tested, a leaf entries 0 to 2. An interior page with n = 0 is
    // accepted and has just its rightmost child.
    for (std::uint32_t i = 0; i <= n; ++i) {
        if (i == n && page.leaf) break;  // a leaf has no rightmost pointer
        const std::uint32_t child = page.load(i, kOffEntryChild);
        if (page.leaf != (child == 0))
            return page_fault(number, "entry " + std::to_string(i) +
                                          (page.leaf ? " has a child in a leaf"
                                                     : " lacks a child in an interior page"));
        // A page naming itself as child would make a descent loop. Longer cycles cannot be seen
        // from one page.
        if (child != 0 && (child >= h.page_count || child == number))
            return page_fault(
                number, "entry " + std::to_string(i) + " points to page " + std::to_string(child));
        if (i == n) {
            page.right_child = child;
            break;
        }
        if (page.leaf && page.load(i, kOffEntryRecord) == 0)
            return page_fault(number, "entry " + std::to_string(i) + " has record number 0");
    }
    page.count_ = n;
    return Status::success();
}

// The page must be back to at most M entries. With K = 100 a fifth entry would start at 436 and
// end at 544, beyond the page.
NdxPageBytes encode_ndx_page(const NdxPage& page, const NdxHeader& h) {
    NdxPageBytes b{};
    const std::size_t n = page.size();
    put_u32(b, kOffKeyCount, static_cast<std::uint32_t>(n));
    std::size_t off = kOffEntries;
    for (std::size_t i = 0; i < n; ++i) {
        // The field that has no meaning for the page's kind is written as 0, whatever the memory
        // holds; decoding does not check the record field of interior entries.
        put_u32(b, off + kOffEntryChild, page.leaf ? 0 : page.child(i));
        put_u32(b, off + kOffEntryRecord, page.leaf ? page.record(i) : 0);
        const std::string_view key = page.key(i);
        std::memcpy(b.data() + off + kOffEntryKey, key.data(),
                    std::min<std::size_t>(key.size(), h.key_length));
        off += h.group_length;
    }
    if (!page.leaf) put_u32(b, off + kOffEntryChild, page.right_child);
    return b;
}

Status check_page_order(const NdxPage& page, KeyType type) {
    const std::size_t n = page.size();
    for (std::size_t i = 1; i < n; ++i) {
        const std::string_view a = page.key(i - 1);
        const std::string_view b = page.key(i);
        // Character keys (most indexes) are bytes of one length.
        const int c = type == KeyType::character ? compare_bytes(a.data(), b.data(), a.size())
                                                 : compare_keys(type, a, b);
        // Equal keys are allowed in an interior page, since duplicates may span several children.
        // In a leaf their records must rise strictly: records 5 and 9 under one key pass, 5 and 5
        // fail.
        if (c > 0 || (c == 0 && page.leaf && page.record(i - 1) >= page.record(i)))
            return Status::error(Code::corrupt, kDetailIndexOrder,
                                 "index page " + std::to_string(page.number) + ": entry " +
                                     std::to_string(i) + " is out of order",
                                 std::uint64_t{page.number} * kNdxPageSize);
    }
    return Status::success();
}

int compare_keys(KeyType type, std::string_view a, std::string_view b) {
    if (type == KeyType::character) {
        std::size_t n = std::min(a.size(), b.size());
        if (int c = compare_bytes(a.data(), b.data(), n); c != 0) return c;
        // When one key is a prefix of the other, the shorter comes first: "AB" before "ABC".
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    double x = key_number(a);
    double y = key_number(b);
    bool xnan = std::isnan(x);
    bool ynan = std::isnan(y);
    // NaN compares false both ways, so without this step it would equal every number and the order
    // would not be consistent. Here NaNs equal each other and follow all numbers.
    if (xnan || ynan) return xnan == ynan ? 0 : (xnan ? 1 : -1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// 1.0 becomes six zero bytes, then F0 and 3F. Such bytes do not sort by value, which is why
// compare_keys turns them back into doubles.
std::string numeric_key(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(bits >> (8 * i));
    return key;
}

// Every 32-bit integer is exact as a double, so distinct days give distinct keys.
std::string date_key(std::int32_t day_number) {
    return numeric_key(day_number);
}

double key_number(std::string_view key) {
    if (key.size() < 8) return 0.0;
    std::uint64_t bits = 0;
    // The inner cast to an unsigned byte prevents sign extension: F0 as a negative char would set
    // all the higher bits too. Bytes after the eighth are ignored.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(key[i])) << (8 * i);
    return std::bit_cast<double>(bits);
}

}  // namespace qb::engine

#include "engine/ndx_format.h"

#include <bit>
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

Status page_fault(std::uint32_t number, std::string message) {
    return Status::error(Code::corrupt, kDetailIndexPage,
                         "index page " + std::to_string(number) + ": " + std::move(message),
                         std::uint64_t{number} * kNdxPageSize);
}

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

}  // namespace

std::uint16_t ndx_group_length(std::uint16_t key_length) {
    return static_cast<std::uint16_t>((key_length + kEntryOverhead + 3) & ~3);
}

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
    std::size_t n = std::min(h.info.expression.size(), kNdxPageSize - kOffExpression - 1);
    std::memcpy(b.data() + kOffExpression, h.info.expression.data(), n);
    return b;
}

Status decode_ndx_page(Bytes bytes, const NdxHeader& h, std::uint32_t number, NdxPage* out) {
    if (bytes.size() < kNdxPageSize) return page_fault(number, "shorter than 512 bytes");
    std::uint32_t n = u16_at(bytes, kOffKeyCount);
    if (n > h.keys_per_page)
        return page_fault(number, std::to_string(n) + " keys, more than " +
                                      std::to_string(h.keys_per_page) + " fit");
    // Into *out in place: the entries and keys of a page decoded there before keep their memory.
    NdxPage& page = *out;
    page.number = number;
    page.leaf = u32_at(bytes, kOffEntries + kOffEntryChild) == 0;
    page.right_child = 0;
    page.entries.resize(n);
    for (std::uint32_t i = 0; i <= n; ++i) {
        std::size_t off = kOffEntries + std::size_t{i} * h.group_length;
        std::uint32_t child = u32_at(bytes, off + kOffEntryChild);
        if (i == n && page.leaf) break;  // a leaf has no rightmost pointer
        if (page.leaf != (child == 0))
            return page_fault(number, "entry " + std::to_string(i) +
                                          (page.leaf ? " has a child in a leaf"
                                                     : " lacks a child in an interior page"));
        if (child != 0 && (child >= h.page_count || child == number))
            return page_fault(
                number, "entry " + std::to_string(i) + " points to page " + std::to_string(child));
        if (i == n) {
            page.right_child = child;
            break;
        }
        NdxEntry& e = page.entries[i];
        e.child = child;
        e.record = u32_at(bytes, off + kOffEntryRecord);
        if (page.leaf && e.record == 0)
            return page_fault(number, "entry " + std::to_string(i) + " has record number 0");
        e.key.resize(h.key_length);  // no work when the key was decoded here before
        std::memcpy(e.key.data(), bytes.data() + off + kOffEntryKey, h.key_length);
    }
    return Status::success();
}

NdxPageBytes encode_ndx_page(const NdxPage& page, const NdxHeader& h) {
    NdxPageBytes b{};
    put_u32(b, kOffKeyCount, static_cast<std::uint32_t>(page.entries.size()));
    std::size_t off = kOffEntries;
    for (const NdxEntry& e : page.entries) {
        put_u32(b, off + kOffEntryChild, page.leaf ? 0 : e.child);
        put_u32(b, off + kOffEntryRecord, page.leaf ? e.record : 0);
        std::memcpy(b.data() + off + kOffEntryKey, e.key.data(),
                    std::min<std::size_t>(e.key.size(), h.key_length));
        off += h.group_length;
    }
    if (!page.leaf) put_u32(b, off + kOffEntryChild, page.right_child);
    return b;
}

Status check_page_order(const NdxPage& page, KeyType type) {
    for (std::size_t i = 1; i < page.entries.size(); ++i) {
        const NdxEntry& a = page.entries[i - 1];
        const NdxEntry& b = page.entries[i];
        int c = compare_keys(type, a.key, b.key);
        if (c > 0 || (c == 0 && page.leaf && a.record >= b.record))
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
        int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
        if (c != 0) return c < 0 ? -1 : 1;
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    double x = key_number(a);
    double y = key_number(b);
    bool xnan = std::isnan(x);
    bool ynan = std::isnan(y);
    if (xnan || ynan) return xnan == ynan ? 0 : (xnan ? 1 : -1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string numeric_key(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(bits >> (8 * i));
    return key;
}

std::string date_key(std::int32_t day_number) {
    return numeric_key(day_number);
}

double key_number(std::string_view key) {
    if (key.size() < 8) return 0.0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(key[i])) << (8 * i);
    return std::bit_cast<double>(bits);
}

}  // namespace qb::engine

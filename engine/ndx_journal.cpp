#include "engine/ndx_journal.h"

#include <array>
#include <cstring>

#include "engine/byte_order.h"

namespace qb::engine {
namespace {

constexpr std::uint8_t kMagic[8] = {'Q', 'B', 'N', 'D', 'J', 0x1A, 0x01, 0x00};

constexpr std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = crc_table();

void put_u64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t get_u64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{at[i]} << (8 * i);
    return value;
}

struct JournalHeader {
    std::uint64_t length_before = 0;
    std::uint32_t entries = 0;
};

// False when the bytes do not start with an intact header of ours.
bool decode_header(Bytes bytes, JournalHeader* out) {
    std::uint32_t stored = 0;
    if (bytes.size() < kNdxJournalHeader || std::memcmp(bytes.data(), kMagic, 8) != 0 ||
        !get_u32(bytes, 20, &stored) || stored != crc32(bytes.data(), 20))
        return false;
    out->length_before = get_u64(bytes.data() + 8);
    get_u32(bytes, 16, &out->entries);
    return out->length_before >= kNdxPageSize;
}

Status read_journal(File& journal, std::vector<std::uint8_t>* out) {
    std::uint64_t size = 0;
    if (Status s = journal.size(&size); !s.ok()) return s;
    // Nothing we write is larger than the index itself plus a page per entry; refuse absurd
    // sizes rather than allocate them.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;
    out->resize(static_cast<std::size_t>(std::min(size, kLimit)));
    std::size_t got = 0;
    if (Status s = journal.read_at(0, out->data(), out->size(), &got); !s.ok()) return s;
    out->resize(got);
    return Status::success();
}

// Writes back the saved pages that are intact; stops at the first torn entry.
Status restore_pages(File& index, Bytes bytes, const JournalHeader& header) {
    std::size_t off = kNdxJournalHeader;
    for (std::uint32_t i = 0; i < header.entries; ++i, off += kNdxJournalEntry) {
        std::uint32_t page = 0, stored = 0;
        if (bytes.size() - off < kNdxJournalEntry) break;
        get_u32(bytes, off, &page);
        get_u32(bytes, off + 4, &stored);
        const std::uint8_t* original = bytes.data() + off + 8;
        if (stored != crc32(original, kNdxPageSize, crc32(bytes.data() + off, 4))) break;
        std::uint64_t at = std::uint64_t{page} * kNdxPageSize;
        if (at + kNdxPageSize > header.length_before) continue;  // not a page of the old file
        if (Status s = index.write_at(at, original, kNdxPageSize); !s.ok()) return s;
    }
    return Status::success();
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string ndx_journal_path(std::string_view index_path) {
    std::string path(index_path);
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    bool lower =
        has_extension && dot + 1 < path.size() && path[dot + 1] >= 'a' && path[dot + 1] <= 'z';
    if (has_extension) path.resize(dot);
    return path + (lower ? ".ndj" : ".NDJ");
}

NdxJournalImage::NdxJournalImage(std::uint64_t length_before) : bytes_(kNdxJournalHeader, 0) {
    std::memcpy(bytes_.data(), kMagic, sizeof kMagic);
    put_u64(bytes_.data() + 8, length_before);
}

void NdxJournalImage::add(std::uint32_t page, const NdxPageBytes& original) {
    std::size_t off = bytes_.size();
    bytes_.resize(off + kNdxJournalEntry);
    put_u32(bytes_, off, page);
    std::memcpy(bytes_.data() + off + 8, original.data(), kNdxPageSize);
    put_u32(bytes_, off + 4, crc32(original.data(), kNdxPageSize, crc32(bytes_.data() + off, 4)));
    ++entries_;
}

const std::vector<std::uint8_t>& NdxJournalImage::bytes() {
    put_u32(bytes_, 16, entries_);
    put_u32(bytes_, 20, crc32(bytes_.data(), 20));
    return bytes_;
}

Status ndx_journal_is_hot(File& journal, bool* hot) {
    std::uint8_t head[kNdxJournalHeader];
    std::size_t got = 0;
    if (Status s = journal.read_at(0, head, sizeof head, &got); !s.ok()) return s;
    JournalHeader header;
    *hot = decode_header(Bytes(head, got), &header);
    return Status::success();
}

Status roll_back_ndx_journal(File& index, File& journal, bool* rolled_back) {
    *rolled_back = false;
    std::vector<std::uint8_t> bytes;
    if (Status s = read_journal(journal, &bytes); !s.ok()) return s;
    if (bytes.empty()) return Status::success();
    JournalHeader header;
    std::uint64_t index_length = 0;
    if (Status s = index.size(&index_length); !s.ok()) return s;
    // A flush only ever lengthens the index: a journal claiming a longer original belongs to
    // another file (one put in this one's place) and is never applied.
    if (decode_header(bytes, &header) && header.length_before <= index_length) {
        if (Status s = restore_pages(index, bytes, header); !s.ok()) return s;
        if (Status s = index.truncate(header.length_before); !s.ok()) return s;
        if (Status s = index.sync(); !s.ok()) return s;
        *rolled_back = true;
    }
    // Only once the index is back (and durable) may the journal go.
    if (Status s = journal.truncate(0); !s.ok()) return s;
    return journal.sync();
}

}  // namespace qb::engine

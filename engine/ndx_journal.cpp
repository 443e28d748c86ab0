/*
 * Builds the rollback journal of an index flush in memory, judges whether a stored journal belongs
 * to an index, and undoes the flush it describes. NdxJournalImage gathers entries through add and
 * completes the header in bytes; storing the result is left to its caller. Reading goes through
 * read_state, which loads the journal, decodes the header, collects the intact entries and, if
 * asked, compares them with the index. inspect_ndx_journal stops there, while
 * roll_back_ndx_journal goes on to write the pages back. Both directions rely on the same ndj
 * offsets and on crc32, so they have to change together.
 */
#include "engine/ndx_journal.h"

#include <array>
#include <cstring>

#include "records/byte_order.h"

namespace qb::engine {
namespace {

constexpr std::uint8_t kMagic[ndj::kMagicBytes] = {'Q', 'B', 'N', 'D', 'J', 0x1A, 0x02, 0x00};
constexpr std::size_t kMagicStem = 6;  // "QBNDJ" 1A: the same in every version

constexpr std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight shifts, low bit first, give the CRC of one byte value. For n = 128, seven plain
        // shifts leave 1 and the eighth yields 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = crc_table();

struct JournalHeader {
    std::uint64_t length_before = 0;
    std::uint64_t length_after = 0;
    std::uint32_t entries = 0;
};

// read_state turns torn into the clean state and both none and older_version into stale; an intact
// header becomes unfinished or stale, depending on the index.
enum class HeaderKind { none, torn, older_version, intact };

HeaderKind decode_header(Bytes bytes, JournalHeader* out) {
    if (bytes.size() < kMagicStem || std::memcmp(bytes.data(), kMagic, kMagicStem) != 0)
        return HeaderKind::none;
    // Tested ahead of the checksum: a header of another version that was judged torn would count
    // as clean, and a rollback would then empty the file instead of leaving it alone.
    if (bytes[ndj::kOffVersion] != kMagic[ndj::kOffVersion]) return HeaderKind::older_version;
    std::uint32_t stored = 0;
    // The read comes first, so a file that ends inside the header is torn before crc32 runs over
    // its first 28 bytes.
    if (!get_u32(bytes, ndj::kOffHeaderCrc, &stored) ||
        stored != crc32(bytes.data(), ndj::kOffHeaderCrc))
        return HeaderKind::torn;
    get_u64(bytes, ndj::kOffLengthBefore, &out->length_before);
    get_u64(bytes, ndj::kOffLengthAfter, &out->length_after);
    get_u32(bytes, ndj::kOffEntries, &out->entries);
    bool sane = out->length_before >= kNdxPageSize && out->length_after >= out->length_before;
    return sane ? HeaderKind::intact : HeaderKind::torn;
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
    // A short read shrinks the buffer, so later bounds checks see only bytes that were really
    // read.
    out->resize(got);
    return Status::success();
}

// One intact entry of the journal.
struct SavedPage {
    std::uint32_t page = 0;
    // Points into the journal buffer given to saved_pages, which must outlive this entry and must
    // not be resized.
    const std::uint8_t* entry = nullptr;
    const std::uint8_t* original() const { return entry + ndj::kOffEntryOriginal; }
    std::uint32_t part_crc(std::size_t part) const {
        std::uint32_t crc = 0;
        get_u32(Bytes(entry, ndj::kEntrySize), ndj::kOffEntryPartCrcs + 4 * part, &crc);
        return crc;
    }
};

// The checksum field cannot cover itself: the CRC of bytes 0..3 seeds the run over bytes 8..551,
// and the four bytes between are skipped.
std::uint32_t entry_crc(const std::uint8_t* entry) {
    constexpr std::size_t kRest = ndj::kOffEntryPartCrcs;
    return crc32(entry + kRest, ndj::kEntrySize - kRest, crc32(entry, ndj::kOffEntryCrc));
}

// The intact entries, up to the first torn one (a kill inside the journal write: no page after
// it was overwritten).
std::vector<SavedPage> saved_pages(Bytes bytes, const JournalHeader& header) {
    std::vector<SavedPage> pages;
    std::size_t off = ndj::kHeaderSize;
    for (std::uint32_t i = 0; i < header.entries; ++i, off += ndj::kEntrySize) {
        // Testing the size against off first keeps the subtraction from wrapping. Entry 1 starts
        // at 32 + 552 = 584 and needs 1136 bytes; a header that promises more entries than the
        // file holds just ends the list here.
        if (bytes.size() < off || bytes.size() - off < ndj::kEntrySize) break;
        SavedPage saved;
        std::uint32_t stored = 0;
        get_u32(bytes, off + ndj::kOffEntryPage, &saved.page);
        get_u32(bytes, off + ndj::kOffEntryCrc, &stored);
        saved.entry = bytes.data() + off;
        if (stored != entry_crc(saved.entry)) break;
        pages.push_back(saved);
    }
    return pages;
}

// The page is the original, the new page, or the new page cut short by a write that stopped
// part-way: new parts first, at most one mixed part, the original's parts after it.
bool page_fits(const SavedPage& saved, const std::uint8_t* current) {
    std::size_t part = 0;
    while (part < ndj::kParts &&
           crc32(current + part * ndj::kPartBytes, ndj::kPartBytes) == saved.part_crc(part))
        ++part;
    // With seven or eight new parts in front, only the last part can be mixed, and nothing after
    // it is left to compare.
    if (part >= ndj::kParts - 1) return true;
    // Skips the part where the match ended, as the write may have stopped inside it. If parts 0 to
    // 2 are new, part is 3 and bytes 256 to 511 must equal the original.
    std::size_t rest = (part + 1) * ndj::kPartBytes;
    return std::memcmp(current + rest, saved.original() + rest, kNdxPageSize - rest) == 0;
}

// The length is tested first and the loop ends at the first misfit. A saved page that the index
// cannot supply in full is a misfit too; with no saved pages the length alone decides.
Status check_against(File& index, const JournalHeader& header, const std::vector<SavedPage>& pages,
                     bool* fits) {
    std::uint64_t length = 0;
    if (Status s = index.size(&length); !s.ok()) return s;
    *fits = length >= header.length_before && length <= header.length_after;
    for (std::size_t i = 0; *fits && i < pages.size(); ++i) {
        NdxPageBytes current{};
        std::size_t got = 0;
        std::uint64_t at = std::uint64_t{pages[i].page} * kNdxPageSize;
        if (Status s = index.read_at(at, current.data(), current.size(), &got); !s.ok()) return s;
        *fits = got == current.size() && page_fits(pages[i], current.data());
    }
    return Status::success();
}

// The pages point into bytes, so the two are kept together, and bytes must not change once pages
// is filled.
struct Reading {
    std::vector<std::uint8_t> bytes;
    JournalHeader header;
    std::vector<SavedPage> pages;
};

// The state is set to clean before anything can fail, so it means something only when the returned
// Status is ok.
Status read_state(File& index, File& journal, bool verify, Reading* reading,
                  NdxJournalState* state) {
    *state = NdxJournalState::clean;
    if (Status s = read_journal(journal, &reading->bytes); !s.ok()) return s;
    if (reading->bytes.empty()) return Status::success();
    switch (decode_header(reading->bytes, &reading->header)) {
        case HeaderKind::torn:
            return Status::success();
        case HeaderKind::none:
        case HeaderKind::older_version:
            // Not a journal this engine can check against the index: never applied.
            *state = NdxJournalState::stale;
            return Status::success();
        case HeaderKind::intact:
            break;
    }
    reading->pages = saved_pages(reading->bytes, reading->header);
    bool fits = true;
    if (verify) {
        if (Status s = check_against(index, reading->header, reading->pages, &fits); !s.ok())
            return s;
    }
    *state = fits ? NdxJournalState::unfinished : NdxJournalState::stale;
    return Status::success();
}

void put_crc_parts(std::uint8_t* entry, const NdxPageBytes& updated) {
    MutableBytes bytes(entry, ndj::kEntrySize);
    for (std::size_t part = 0; part < ndj::kParts; ++part) {
        put_u32(bytes, ndj::kOffEntryPartCrcs + 4 * part,
                crc32(updated.data() + part * ndj::kPartBytes, ndj::kPartBytes));
    }
}

}  // namespace

// Passing an earlier result as crc continues that run, because the first inversion undoes the last
// one of the previous call. A zero length returns crc unchanged.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string ndx_journal_path(std::string_view index_path) {
    std::string path(index_path);
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot in a directory name is no extension: "a.b/INDEX" becomes "a.b/INDEX.NDJ". The case
    // follows the first letter of the extension alone, and a name ending in a dot gets the upper
    // case form.
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    bool lower =
        has_extension && dot + 1 < path.size() && path[dot + 1] >= 'a' && path[dot + 1] <= 'z';
    if (has_extension) path.resize(dot);
    return path + (lower ? ".ndj" : ".NDJ");
}

std::vector<std::string> ndx_stale_journal_paths(std::string_view index_path) {
    std::string journal = ndx_journal_path(index_path);
    std::string stem = journal.substr(0, journal.size() - 2);  // "NAME.N" or "name.n"
    bool lower = journal.back() == 'j';
    std::vector<std::string> names;
    for (char digit = '1'; digit <= '9'; ++digit)
        names.push_back(stem + (lower ? 'j' : 'J') + digit);
    return names;
}

NdxJournalImage::NdxJournalImage(std::uint64_t length_before, std::uint64_t length_after)
    : bytes_(ndj::kHeaderSize, 0) {
    std::memcpy(bytes_.data(), kMagic, sizeof kMagic);
    put_u64(bytes_, ndj::kOffLengthBefore, length_before);
    // An after length below the before length would make decode_header call the header torn, so
    // 2048 to 1024 is recorded as 2048 to 2048.
    put_u64(bytes_, ndj::kOffLengthAfter, std::max(length_before, length_after));
}

void NdxJournalImage::add(std::uint32_t page, const NdxPageBytes& original,
                          const NdxPageBytes& updated) {
    std::size_t off = bytes_.size();
    bytes_.resize(off + ndj::kEntrySize);
    // Taken after the resize, which may move the buffer.
    std::uint8_t* entry = bytes_.data() + off;
    put_u32(bytes_, off + ndj::kOffEntryPage, page);
    put_crc_parts(entry, updated);
    std::memcpy(entry + ndj::kOffEntryOriginal, original.data(), kNdxPageSize);
    // Comes last because it covers the page number, the part checksums and the original bytes set
    // above.
    put_u32(bytes_, off + ndj::kOffEntryCrc, entry_crc(entry));
    ++entries_;
}

const std::vector<std::uint8_t>& NdxJournalImage::bytes() {
    // The count lies within the bytes the header checksum covers, so it is stored first. After a
    // further add the header is out of date until this is called again.
    put_u32(bytes_, ndj::kOffEntries, entries_);
    put_u32(bytes_, ndj::kOffHeaderCrc, crc32(bytes_.data(), ndj::kOffHeaderCrc));
    return bytes_;
}

// All six bytes of the stem must be read and match, so a file of one to five bytes is not ours.
Status ndx_journal_is_ours(File& journal, bool* ours) {
    std::uint64_t size = 0;
    if (Status s = journal.size(&size); !s.ok()) return s;
    std::uint8_t head[kMagicStem] = {};
    std::size_t got = 0;
    if (Status s = journal.read_at(0, head, sizeof head, &got); !s.ok()) return s;
    *ours = size == 0 || (got == sizeof head && std::memcmp(head, kMagic, kMagicStem) == 0);
    return Status::success();
}

Status inspect_ndx_journal(File& index, File& journal, NdxJournalState* state) {
    Reading reading;
    return read_state(index, journal, true, &reading, state);
}

// On success the state still tells what was found, so unfinished then means that a flush has been
// undone.
Status roll_back_ndx_journal(File& index, File& journal, NdxJournalState* state, bool verify) {
    Reading reading;
    if (Status s = read_state(index, journal, verify, &reading, state); !s.ok()) return s;
    if (*state == NdxJournalState::stale) return Status::success();
    // A torn header also reports clean but has bytes, so it passes this test and is emptied below.
    if (reading.bytes.empty()) return Status::success();
    if (*state == NdxJournalState::unfinished) {
        for (const SavedPage& saved : reading.pages) {
            std::uint64_t at = std::uint64_t{saved.page} * kNdxPageSize;
            // With a length before of 1024, page 1 ends at 1024 and is written back; page 2 would
            // end at 1536 and is left to the truncation below.
            if (at + kNdxPageSize > reading.header.length_before) continue;  // not an old page
            if (Status s = index.write_at(at, saved.original(), kNdxPageSize); !s.ok()) return s;
        }
        if (Status s = index.truncate(reading.header.length_before); !s.ok()) return s;
        if (Status s = index.sync(); !s.ok()) return s;
    }
    // Only once the index is back (and durable) may the journal go.
    if (Status s = journal.truncate(0); !s.ok()) return s;
    return journal.sync();
}

}  // namespace qb::engine

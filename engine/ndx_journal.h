// The rollback journal of one .NDX: a side file (same name, extension .NDJ) that holds the
// original bytes of every index page a flush is about to overwrite.  Only this engine reads or
// writes it; other dBASE tools never see it, and a file that is not there means "clean".  It is
// created when the first flush needs it and deleted, empty, when the index is closed.
//
// States of one flush (NdxPages::flush):
//   clean            journal empty; the index holds the state of the last flush
//   journal written  header + original pages appended in one write (synced when committing);
//                    no byte of the index has changed yet
//   pages written    new pages, changed pages and the index header are in place (index synced
//                    when committing)
//   journal cleared  journal truncated to 0 (synced when committing) -> clean
// A process killed in "journal written" or "pages written" leaves a hot journal; the next open
// restores the original pages and the original file length (roll_back_ndx_journal), which
// brings the index back to the last flush exactly.  A kill inside the journal write leaves a
// torn tail whose checksum fails: those pages were never overwritten, so it is ignored.
//
// A journal is rolled back only into the index it was written against.  It records the file's
// length before and after the flush and, for every page it saves (the header always among
// them), checksums of the page as the flush writes it.  An index whose length lies outside that
// range, or one of whose saved pages is neither the original, nor the new page, nor the new page
// torn part-way by a cut write, was changed since (by another tool, or restored from a backup):
// the journal is stale, never applied, and its caller sets it aside (set_aside_ndx_journal).
//
// Journal layout (integers little-endian)
//   off size meaning
//     0    8  magic "QBNDJ" 1A 02 00 (version 1, 01 in byte 6, had no after-image: stale)
//     8    8  index file length before the flush
//    16    8  index file length after the flush
//    24    4  entries that follow
//    28    4  CRC-32 of bytes 0..27
//    32  ...  entries (below)
// Entry
//     0    4  page number
//     4    4  CRC-32 of entry bytes 0..3 and 8..551
//     8   32  CRC-32 of each 64-byte part of the page as the flush writes it
//    40  512  the page as it was before the flush
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_io.h"
#include "engine/ndx_format.h"

namespace qb::engine {

namespace ndj {
inline constexpr std::size_t kOffMagic = 0;
inline constexpr std::size_t kMagicBytes = 8;
inline constexpr std::size_t kOffVersion = 6;
inline constexpr std::size_t kOffLengthBefore = 8;
inline constexpr std::size_t kOffLengthAfter = 16;
inline constexpr std::size_t kOffEntries = 24;
inline constexpr std::size_t kOffHeaderCrc = 28;
inline constexpr std::size_t kHeaderSize = 32;

inline constexpr std::size_t kParts = 8;  // checksummed parts of a new page
inline constexpr std::size_t kPartBytes = kNdxPageSize / kParts;
inline constexpr std::size_t kOffEntryPage = 0;
inline constexpr std::size_t kOffEntryCrc = 4;
inline constexpr std::size_t kOffEntryPartCrcs = 8;
inline constexpr std::size_t kOffEntryOriginal = kOffEntryPartCrcs + 4 * kParts;
inline constexpr std::size_t kEntrySize = kOffEntryOriginal + kNdxPageSize;
}  // namespace ndj

// The journal's host path for an index path: the extension replaced by NDJ (ndj when the
// index's extension is lower case), appended when the name has none.
std::string ndx_journal_path(std::string_view index_path);
// Where a stale journal goes: the journal's name with the extension NJ1 .. NJ9, the first that
// is free.
std::vector<std::string> ndx_stale_journal_paths(std::string_view index_path);

// The bytes of one journal: the header, then one entry per saved page.
class NdxJournalImage {
  public:
    NdxJournalImage(std::uint64_t length_before, std::uint64_t length_after);
    // original: the page as the file holds it; updated: as the flush will write it.
    void add(std::uint32_t page, const NdxPageBytes& original, const NdxPageBytes& updated);
    const std::vector<std::uint8_t>& bytes();  // completes the header
    bool empty() const { return entries_ == 0; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t entries_ = 0;
};

enum class NdxJournalState {
    clean,       // empty, or a torn header: nothing of it reached the index
    unfinished,  // a flush to undo, and the index is the one it was written against
    stale,       // the index changed since the journal was written: never apply it
};

// What the journal holds for this index (reads only).
Status inspect_ndx_journal(File& index, File& journal, NdxJournalState* state);

// Brings the index back to the state before an unfinished flush: writes back every intact saved
// page, truncates the index to its earlier length, syncs it and then empties the journal.  A
// clean journal is emptied; a stale one is left as it is, and so is the index.  verify = false
// skips the stale check: for the process whose own flush just failed, which knows the journal
// is its own.  Repeating a rollback that a kill interrupted gives the same result.
Status roll_back_ndx_journal(File& index, File& journal, NdxJournalState* state,
                             bool verify = true);

// True when the file is empty or starts with a journal's magic (of any version): only such a
// file may be written, emptied or removed under the journal's name.
Status ndx_journal_is_ours(File& journal, bool* ours);

std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace qb::engine

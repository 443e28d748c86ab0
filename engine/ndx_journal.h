// The rollback journal of one .NDX: a side file (same name, extension .NDJ) that holds the
// original bytes of every index page a flush is about to overwrite.  Only this engine reads or
// writes it; other dBASE tools never see it, and a file that is not there means "clean".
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
// Journal layout (integers little-endian)
//   off size meaning
//     0    8  magic "QBNDJ" 1A 01 00
//     8    8  index file length before the flush
//    16    4  entries that follow
//    20    4  CRC-32 of bytes 0..19
//    24  ...  entries: page number (4), CRC-32 of page number and bytes (4), 512 original bytes
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_io.h"
#include "engine/ndx_format.h"

namespace qb::engine {

inline constexpr std::size_t kNdxJournalHeader = 24;
inline constexpr std::size_t kNdxJournalEntry = 8 + kNdxPageSize;

// The journal's host path for an index path: the extension replaced by NDJ (ndj when the
// index's extension is lower case), appended when the name has none.
std::string ndx_journal_path(std::string_view index_path);

// The bytes of one journal: the header, then one entry per saved page.
class NdxJournalImage {
  public:
    explicit NdxJournalImage(std::uint64_t length_before);
    void add(std::uint32_t page, const NdxPageBytes& original);
    const std::vector<std::uint8_t>& bytes();  // completes the header
    bool empty() const { return entries_ == 0; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t entries_ = 0;
};

// Brings the index back to the state before an unfinished flush, if the journal holds one:
// writes back every intact saved page, truncates the index to its earlier length, syncs it and
// then empties the journal.  *rolled_back tells whether the index was changed.  A journal whose
// header is torn, or that claims an original length above the index's length (a flush only
// lengthens the file, so it belongs to another file), is emptied without touching the index.
// Repeating a rollback that a kill interrupted gives the same result.
Status roll_back_ndx_journal(File& index, File& journal, bool* rolled_back);

// True when the journal holds an intact header (a flush was under way).
Status ndx_journal_is_hot(File& journal, bool* hot);

std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace qb::engine

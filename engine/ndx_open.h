// Finding an index's journal beside it (ndx_journal.h), for the file manager and for callers
// that name files by path (tools, tests, benchmarks).
//
// The journal's name is the index's with the extension NDJ.  What is found there decides:
//   nothing                a journal is created on the first change that needs one, if the
//                          folder takes new files; otherwise the index is written without one
//                          and the warning kDetailNoJournal says so
//   a journal of ours      (empty, or starting with its magic) it is used: rolled back when a
//                          killed writer left it hot, set aside as NAME.NJ1 .. NAME.NJ9 when it
//                          belongs to an earlier state of the index (kDetailStaleJournal)
//   anything else          a symlink, a directory, another program's file, a file with several
//                          names: left untouched; the index is written without a journal
//                          (kDetailJournalNameTaken)
// Opened read-only, an index only reads a journal of ours, to refuse one left half-written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/file_io.h"
#include "engine/ndx_file.h"

namespace qb::engine {

struct NdxJournalSite {
    int handle = -1;            // the journal of ours found beside the index (open), or -1
    bool can_create = false;    // none there: one may be created when the first change needs it
    std::uint16_t warning = 0;  // why the index is written without a journal (0: it is not)
};
// A failure is a journal that is there but cannot be opened: it may hold a change to undo, so
// the index must not be opened.
Status find_ndx_journal(FileSystem& files, const std::string& index_path, bool writable,
                        NdxJournalSite* out);

// Renames a stale journal out of the way (NAME.NJ1 .. NAME.NJ9); false when it could not be
// moved: it then stays where it is, and the index must be written without a journal.
bool set_aside_ndx_journal(FileSystem& files, const std::string& index_path);

// Writable: an unfinished flush is rolled back, a journal created on the first change that
// needs one and deleted when it is empty at the end.  Read-only: a journal is used only if it
// exists.  *warning (optional) receives the detail of the table above, or 0.
Status open_index_path(const std::string& path, bool writable, std::unique_ptr<NdxFile>* out,
                       std::uint16_t* warning = nullptr);
// Creates (truncates) the index and empties a journal of ours beside it.
Status create_index_path(const std::string& path, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out);

}  // namespace qb::engine

// One dBASE III single-key index (.NDX): a B+tree of (key, record number) entries kept in key
// order, duplicates in ascending record order.  The index stores keys; it never evaluates the key
// expression and knows nothing of deleted records (their entries stay until the caller removes
// them).  The byte layout is described in ndx_format.h.
//
// The cursor is a position in the ordered sequence of entries: before the first entry, on an
// entry, or after the last entry.  It is held as the entry's (key, record) pair, not as a page
// path, so it stays meaningful when the tree changes under it: insert and remove never move it,
// and a cursor whose entry was removed still steps to the neighbours of where the entry was.
//
// Writing.  An index opened with a journal (the side file of ndx_journal.h) keeps its changes in
// memory until flush() or commit() and then writes all of them or none: a process killed at any
// moment leaves the index as the last flush wrote it, and the next open with the journal undoes
// a flush the kill interrupted.  commit() also syncs, so what it wrote survives a power failure.
// An index opened without a journal writes every insert and remove at its end (new pages,
// changed pages, header); a kill in the middle of a split or unlink may then tear it (the checker
// in index_checker.h names the damage, a rebuild repairs it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/file_io.h"
#include "engine/status.h"

namespace qb::engine {

// Key types as the file manager reports them.  Numeric and date keys share one byte format (an
// 8-byte little-endian IEEE double; a date is its Julian day number, blank date 0).  The file
// tells them apart only by a hint byte that this engine writes ('D' at offset 9, ndx_format.h);
// an index from another tool with a type-1 key reads as numeric, and a caller that knows the key
// expression is of date type may treat it as date: ordering and bytes are identical.
enum class KeyType : std::uint8_t { character = 'C', numeric = 'N', date = 'D' };

inline constexpr std::uint16_t kMaxKeyLength = 100;
inline constexpr std::uint16_t kNumericKeyLength = 8;
inline constexpr std::size_t kMaxExpressionLength = 100;

struct IndexInfo {
    std::string expression;  // key expression text as stored (NUL ends it)
    KeyType type = KeyType::character;
    std::uint16_t key_length = 0;  // K: 1..100 for character keys, 8 otherwise
    bool unique = false;           // header byte 23: only the first record of each key is kept
};

// The cursor as the file manager keeps it in the resident area between programs.  Trivially
// copyable and free of pointers: a program that re-opens the same .NDX (from the inherited
// descriptor) hands it to restore_cursor and continues stepping where the previous one stopped.
// Restoring re-seeks the (key, record) pair, so it is right even if the index changed meanwhile.
struct CursorState {
    enum Where : std::uint8_t { before_first = 0, on_entry = 1, after_last = 2 };
    std::uint8_t valid = 0;  // 0: nothing saved; restore_cursor then puts the cursor before_first
    std::uint8_t where = before_first;
    std::uint16_t key_length = 0;          // must match the index it is restored into
    std::uint32_t record = 0;              // on_entry: the entry's record number
    std::uint8_t key[kMaxKeyLength] = {};  // on_entry: the entry's key, key_length bytes
};
static_assert(std::is_trivially_copyable_v<CursorState>);
static_assert(sizeof(CursorState) <= 256);

// Builds key buffers in the form insert/seek/locate/remove take.
std::string numeric_key(double value);
std::string date_key(std::int32_t day_number);  // Julian day number, 0 for a blank date
double key_number(std::string_view key);  // the value of an 8-byte numeric/date key (0 if short)

// Where an index keeps its journal (ndx_journal.h): the file found beside it (nullptr: none), and
// how to create one when the first flush needs it (empty: none can be created).  With neither,
// the index writes each change through at once, unprotected.
struct NdxJournal {
    std::unique_ptr<File> file;
    std::function<Status(std::unique_ptr<File>*)> create;
    bool present() const { return file != nullptr || create != nullptr; }
};

// One step of a tree path (ndx_tree.h): a page and the entry or child taken in it.
struct NdxStep {
    std::uint32_t page = 0;
    std::uint32_t index = 0;
};

class NdxPages;   // header and page cache, ndx_pages.h
class NdxPage;    // one decoded page, ndx_format.h
class NdxTree;    // the tree walks, ndx_tree.h
struct NdxEntry;  // one entry of a page, ndx_format.h

class NdxFile {
  public:
    // Opens an existing index.  The header is validated (key length 1..100, group length, keys
    // per page, type, root and page count against the file size); a file that fails gets
    // Code::not_this_kind or Code::corrupt and a message naming the field.
    static Status open(std::unique_ptr<File> file, bool writable, std::unique_ptr<NdxFile>* out);
    // The same with the index's journal: an unfinished flush is rolled back first.  Read-only,
    // an index with an unfinished flush is refused (Code::corrupt) since it cannot be undone.
    // A stale journal (ndx_journal.h) is neither applied nor used: stale_journal() tells the
    // caller to set it aside; the index then makes a new one through journal.create.
    static Status open(std::unique_ptr<File> file, NdxJournal journal, bool writable,
                       std::unique_ptr<NdxFile>* out);
    static Status open(std::unique_ptr<File> file, std::unique_ptr<File> journal, bool writable,
                       std::unique_ptr<NdxFile>* out) {
        return open(std::move(file), NdxJournal{std::move(journal), {}}, writable, out);
    }

    // Creates an empty index (header, root = empty leaf page 1), truncating the file.
    // Takes key_length 1..100 for character keys (8 for numeric and date keys is forced) and an
    // expression of 1..100 characters; anything else gives Code::invalid.
    static Status create(std::unique_ptr<File> file, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out);
    // The same with a journal, which is emptied first.
    static Status create(std::unique_ptr<File> file, NdxJournal journal, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out);
    static Status create(std::unique_ptr<File> file, std::unique_ptr<File> journal,
                         const IndexInfo& info, std::unique_ptr<NdxFile>* out) {
        return create(std::move(file), NdxJournal{std::move(journal), {}}, info, out);
    }

    // Flushes what is pending (errors are lost: flush or commit first to see them).

    ~NdxFile();
    NdxFile(const NdxFile&) = delete;
    NdxFile& operator=(const NdxFile&) = delete;

    const IndexInfo& info() const { return info_; }
    File& file();
    // The journal found at open did not belong to the index as it is: it was left unapplied.
    bool stale_journal() const { return stale_journal_; }

    // Key arguments: character keys longer than the key length are cut, shorter ones padded with
    // blanks; numeric and date keys must be 8 bytes (numeric_key / date_key), else Code::invalid.

    // Cursor on the first entry whose key is >= key.  ok: the key was found; Code::not_found: the
    // cursor is on the next greater key; Code::end_of_index: every key is smaller (cursor after
    // the last entry).  *record receives the record of the cursor entry (0 at the end).
    Status seek(std::string_view key, std::uint32_t* record);
    void first();  // cursor before the first entry: next yields the first
    void last();   // cursor after the last entry: prev yields the last
    // Step and report the record of the new cursor entry; Code::end_of_index when there is no
    // further (earlier) entry, and the cursor then stays after the last (before the first).
    Status next(std::uint32_t* record);
    Status prev(std::uint32_t* record);
    // next / prev when the entry is in the cursor's leaf, decoded in memory: the cursor steps
    // and true.  False, nothing done, when the step needs next / prev (a walk, the ends).
    bool step_in_leaf(bool forward, std::uint32_t* record);
    // Key (key_length bytes) and record of the cursor entry.  Code::end_of_index when the cursor
    // is before the first or after the last entry; Code::not_found when its entry was removed.
    Status current(std::string* key, std::uint32_t* record);
    // Cursor on the entry (key, record).  Code::not_found when no such entry exists: the cursor
    // is then where the entry would be, so stepping continues from its neighbours.
    Status locate(std::string_view key, std::uint32_t record);

    // Adds (key, record).  record 1..4294967295.  An entry already present is Code::invalid (the
    // index never holds one record twice under one key).  In a unique index a key that is already
    // present is not added again and the call succeeds (dBASE behaviour).
    Status insert(std::string_view key, std::uint32_t record);
    // Removes (key, record); Code::not_found when the index holds no such entry.
    Status remove(std::string_view key, std::uint32_t record);

    // Writes every pending change, all or none, without syncing; commit also syncs.  A failed
    // flush of a journalled index leaves the file as before it and the changes pending, so a
    // retry may succeed.  Without a journal nothing is pending after a successful change.
    Status flush();
    Status commit();
    bool pending() const;
    // Forgets the pending changes (the index is again what the file holds): for an owner that
    // may not write them, because the records they name did not reach the data file.
    void drop_pending();
    // Pages changed since the last flush (each holds ~0.5 KiB of memory until then).
    std::size_t pending_pages() const;

    const CursorState& save_cursor() const { return cursor_; }
    // The record of the entry `distance` entries after the cursor's (before it when negative),
    // for reading ahead: in the cursor's leaf or the next one under the same parent (read ahead
    // of the step into it); 0 when it is further away or cannot be read.
    std::uint32_t record_ahead(int distance);
    // Reading ahead the leaf after the cursor's (before it, going back) when the walk will step
    // into it: its page is fetched into the processor's cache, once per leaf.
    void prefetch_next_leaf(bool forward) {
        if (path_fresh_ && !path_.empty() && path_.back().page != prefetched_for_)
            prefetch_neighbour(forward);
    }
    Status restore_cursor(const CursorState& state);  // Code::invalid if key_length differs

    // For the checker and tests: the root page and the page count T of the header.
    std::uint32_t root_page() const;
    std::uint32_t page_count() const;

  private:
    explicit NdxFile(std::unique_ptr<NdxPages> pages);
    Status normalise(std::string_view key, std::string* out) const;
    Status check_writable(std::uint32_t record) const;
    // Lets the page cache shrink; the cursor's leaf is then found again by the next walk.
    void trim_pages();
    void place(std::string_view key, std::uint32_t record);
    // Places the cursor on the entry at path_ (the path turns fresh) and hands that entry out.
    Status place_at_path(NdxTree& tree, NdxEntry* entry);
    Status finish_change(Status status);

    IndexInfo info_;
    std::unique_ptr<NdxPages> pages_;
    CursorState cursor_;
    // The tree path of the cursor entry, valid while path_fresh_: set by every walk, dropped by
    // every change to the tree, so stepping is one move and not a fresh search.
    std::vector<NdxStep> path_;
    bool path_fresh_ = false;
    // The page of path_'s leaf while path_fresh_, or nullptr (pages stay in memory until a
    // change to the tree or a trim; the leaf left behind is the only page released).
    const NdxPage* leaf_ = nullptr;
    std::uint32_t prefetched_for_ = 0;  // the leaf whose neighbour prefetch_next_leaf fetched
    // The records of the leaf next to the cursor's (after it when ahead_forward_) for
    // record_ahead, found for the leaf ahead_leaf_ (0: none).  A change to the tree drops them.
    std::vector<std::uint32_t> ahead_records_;
    std::uint32_t ahead_leaf_ = 0;
    bool ahead_forward_ = true;
    // The leaf after the cursor's (before it) under the same parent; 0 at the parent's edge.
    std::uint32_t neighbour_leaf(bool forward) const;
    void prefetch_neighbour(bool forward);
    // record_ahead past the cursor's leaf: `at` is the position counted from its first entry.
    std::uint32_t record_beyond_leaf(std::int64_t at);
    bool stale_journal_ = false;
};

}  // namespace qb::engine

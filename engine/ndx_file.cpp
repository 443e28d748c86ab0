/*
 * Keeps a cursor over the entries of an index and makes changes to them, with the tree work done
 * by NdxTree over the pages NdxPages holds. The cursor's key and record are its lasting position;
 * path_ and leaf_ are a shortcut to the same place, valid only while path_fresh_ is set. Moving
 * uses the path when it is fresh and otherwise searches again by key and record, so a change to
 * the tree only has to clear the flag. Changes run between begin_change and end_change and stay
 * pending in the pages until a flush.
 */
#include "engine/ndx_file.h"

#include <cstring>

#include "engine/detail_codes.h"
#include "engine/ndx_journal.h"
#include "engine/ndx_pages.h"
#include "engine/ndx_tree.h"

namespace qb::engine {
namespace {

Status invalid(std::uint16_t detail, std::string message) {
    return Status::error(Code::invalid, detail, std::move(message));
}

Status end_of_index() {
    return Status::error(Code::end_of_index, 0, "no further index entry");
}

}  // namespace

// info_ is copied out of the header before pages_ takes the pointer. Members are initialised in
// the order the class declares them, so info_ must stay declared ahead of pages_.
NdxFile::NdxFile(std::unique_ptr<NdxPages> pages)
    : info_(pages->header().info), pages_(std::move(pages)) {
    cursor_.valid = 1;
    cursor_.key_length = info_.key_length;
}

NdxFile::~NdxFile() {
    // What the owner did not flush is written now; a failure here has no one to report to, and
    // the journal keeps the file as the last successful flush left it.
    if (pages_->writable()) pages_->flush(false);
}

File& NdxFile::file() {
    return pages_->file();
}
std::uint32_t NdxFile::root_page() const {
    return pages_->header().root;
}
std::uint32_t NdxFile::page_count() const {
    return pages_->header().page_count;
}

Status NdxFile::open(std::unique_ptr<File> file, bool writable, std::unique_ptr<NdxFile>* out) {
    return open(std::move(file), NdxJournal{}, writable, out);
}

// The journal is dealt with before the header is read, because undoing a flush can change the
// header and the file's length. A read-only open may only inspect the journal, so it has to refuse
// an index with an unfinished change.
Status NdxFile::open(std::unique_ptr<File> file, NdxJournal journal, bool writable,
                     std::unique_ptr<NdxFile>* out) {
    NdxJournalState state = NdxJournalState::clean;
    if (journal.file) {
        // An unfinished flush is undone before anything reads the index.
        Status s = writable ? roll_back_ndx_journal(*file, *journal.file, &state)
                            : inspect_ndx_journal(*file, *journal.file, &state);
        if (!s.ok()) return s;
        if (state == NdxJournalState::unfinished && !writable)
            return Status::error(Code::corrupt, kDetailIndexUnfinished,
                                 "the index has an unfinished change; open it for writing to "
                                 "undo it");
        // A stale journal is let go, so the index is opened without one; stale_journal_ keeps the
        // fact for the owner.
        if (state == NdxJournalState::stale) journal.file.reset();
    }
    NdxHeader header;
    std::uint64_t length = 0;
    if (Status s = NdxPages::read_header(*file, &header, &length); !s.ok()) return s;
    auto pages = std::make_unique<NdxPages>(std::move(file), std::move(journal), std::move(header),
                                            length, writable);
    out->reset(new NdxFile(std::move(pages)));
    (*out)->stale_journal_ = state == NdxJournalState::stale;
    return Status::success();
}

Status NdxFile::create(std::unique_ptr<File> file, const IndexInfo& info,
                       std::unique_ptr<NdxFile>* out) {
    return create(std::move(file), NdxJournal{}, info, out);
}

// Makes an index of two pages: the header, page 0, and an empty leaf, page 1, which is the root.
// The expression and key length are checked before either file is touched, so a refused create
// leaves both as they were.
Status NdxFile::create(std::unique_ptr<File> file, NdxJournal journal, const IndexInfo& info,
                       std::unique_ptr<NdxFile>* out) {
    NdxHeader header;
    header.info = info;
    if (info.type != KeyType::character) header.info.key_length = kNumericKeyLength;
    header.key_length = header.info.key_length;
    if (header.key_length == 0 || header.key_length > kMaxKeyLength)
        return invalid(kDetailIndexBadCreate, "key length must be 1..100");
    if (info.expression.empty() || info.expression.size() > kMaxExpressionLength ||
        info.expression.find('\0') != std::string::npos)
        return invalid(kDetailIndexBadCreate, "key expression must be 1..100 characters");
    header.group_length = ndx_group_length(header.key_length);
    header.keys_per_page = ndx_keys_per_page(header.key_length);
    header.root = 1;
    header.page_count = 2;
    // A journal left by the file this one replaces must never be applied to it.
    if (journal.file) {
        if (Status s = journal.file->truncate(0); !s.ok()) return s;
    }
    if (Status s = file->truncate(0); !s.ok()) return s;
    // A page of zeros is a leaf with no keys. It is written ahead of the header, so if this write
    // fails there is no header naming a root that was not written.
    NdxPageBytes empty_leaf{};
    if (Status s = file->write_at(kNdxPageSize, empty_leaf.data(), empty_leaf.size()); !s.ok())
        return s;
    NdxPageBytes head = encode_ndx_header(header);
    if (Status s = file->write_at(0, head.data(), head.size()); !s.ok()) return s;
    auto pages = std::make_unique<NdxPages>(std::move(file), std::move(journal), std::move(header),
                                            2 * kNdxPageSize, true);
    out->reset(new NdxFile(std::move(pages)));
    return Status::success();
}

// Brings a caller's key to the form the tree compares. Character keys are cut or padded with
// spaces to the key length: with length 5, "AB" becomes "AB" and three spaces. For the other types
// a short key is an error, and bytes past the eighth are ignored.
Status NdxFile::normalise(std::string_view key, std::string* out) const {
    if (info_.type == KeyType::character) {
        out->assign(key.substr(0, info_.key_length));
        out->resize(info_.key_length, ' ');
        return Status::success();
    }
    if (key.size() < kNumericKeyLength)
        return invalid(kDetailIndexKeySize,
                       "numeric and date keys are 8 bytes, got " + std::to_string(key.size()));
    out->assign(key.substr(0, kNumericKeyLength));
    return Status::success();
}

void NdxFile::trim_pages() {
    // Trimming can free the page leaf_ points to, so the pointer is dropped with it. path_ names
    // its pages by number and can still be followed. The callers trim before they start on the
    // tree, not while they hold pages from it.
    if (pages_->trim()) leaf_ = nullptr;
}

void NdxFile::place(std::string_view key, std::uint32_t record) {
    cursor_.where = CursorState::on_entry;
    cursor_.record = record;
    std::memcpy(cursor_.key, key.data(), std::min<std::size_t>(key.size(), kMaxKeyLength));
}

// Makes the entry path_ leads to the current one, and is where a move marks the path fresh again.
// The entry is read first, so a failed read leaves the cursor's key and record as they were.
Status NdxFile::place_at_path(NdxTree& tree, NdxEntry* entry) {
    if (Status s = tree.entry_at(path_, entry); !s.ok()) return s;
    place(entry->key, entry->record);
    path_fresh_ = true;
    leaf_ = pages_->resident(path_.back().page);
    return Status::success();
}

// Puts the cursor on the first entry whose key is not below the one asked for. With keys 10, 20
// and 30, a seek for 20 succeeds; one for 15 gives not_found but leaves the cursor on 20 and
// returns its record; one for 35 gives end_of_index with the cursor after the last entry.
Status NdxFile::seek(std::string_view key, std::uint32_t* record) {
    std::string k;
    if (Status s = normalise(key, &k); !s.ok()) return s;
    trim_pages();
    NdxTree tree(*pages_);
    bool at_end = false;
    if (Status s = tree.find_key(k, false, &path_, &at_end); !s.ok()) return s;
    *record = 0;
    if (at_end) {
        cursor_.where = CursorState::after_last;
        path_fresh_ = false;
        return Status::error(Code::end_of_index, 0, "every key is smaller");
    }
    NdxEntry e;
    if (Status s = place_at_path(tree, &e); !s.ok()) return s;
    *record = e.record;
    if (compare_keys(info_.type, e.key, k) == 0) return Status::success();
    return Status::error(Code::not_found, 0, "no exact match; on the next greater key");
}

void NdxFile::first() {
    cursor_.where = CursorState::before_first;
    path_fresh_ = false;
}

void NdxFile::last() {
    cursor_.where = CursorState::after_last;
    path_fresh_ = false;
}

Status NdxFile::next(std::uint32_t* record) {
    if (cursor_.where == CursorState::after_last) return end_of_index();
    trim_pages();
    NdxTree tree(*pages_);
    bool at_end = false;
    Status s;
    if (cursor_.where == CursorState::before_first) {
        s = tree.first_entry(&path_, &at_end);
    } else if (path_fresh_) {
        const std::uint32_t leaf = path_.back().page;
        s = tree.step_forward(&path_, &at_end);
        // The leaf behind is released only when the step has succeeded and landed on another one;
        // within the same leaf it is still needed.
        if (s.ok() && !at_end && path_.back().page != leaf) pages_->release(leaf);
    } else {
        // The path is out of date, so the place is searched for by key and record, asking for the
        // entry after that pair. This works even if the current entry has been removed: with
        // records 3, 5 and 9 under one key and the cursor on a removed 5, the next is 9.
        std::string_view key(reinterpret_cast<const char*>(cursor_.key), info_.key_length);
        s = tree.find(key, cursor_.record, true, &path_, &at_end);
    }
    // Cleared before the result is looked at, since a failed step may leave the path half moved.
    // The cursor still holds its old entry then, and the next call searches from that.
    path_fresh_ = false;
    if (!s.ok()) return s;
    if (at_end) {
        cursor_.where = CursorState::after_last;
        return end_of_index();
    }
    NdxEntry e;
    if (Status es = place_at_path(tree, &e); !es.ok()) return es;
    *record = e.record;
    return Status::success();
}

Status NdxFile::prev(std::uint32_t* record) {
    if (cursor_.where == CursorState::before_first) return end_of_index();
    trim_pages();
    NdxTree tree(*pages_);
    bool at_start = false;
    Status s;
    if (cursor_.where == CursorState::after_last) {
        s = tree.last_entry(&path_, &at_start);
    } else if (path_fresh_) {
        const std::uint32_t leaf = path_.back().page;
        s = tree.step_back(&path_, &at_start);
        if (s.ok() && !at_start && path_.back().page != leaf) pages_->release(leaf);
    } else {
        std::string_view key(reinterpret_cast<const char*>(cursor_.key), info_.key_length);
        bool at_end = false;
        // This search stops at the entry itself or, if it is gone, at the one that followed it; in
        // both cases one step back gives the entry before the cursor.
        s = tree.find(key, cursor_.record, false, &path_, &at_end);
        if (s.ok()) s = tree.step_back(&path_, &at_start);
    }
    path_fresh_ = false;
    if (!s.ok()) return s;
    if (at_start) {
        cursor_.where = CursorState::before_first;
        return end_of_index();
    }
    NdxEntry e;
    if (Status es = place_at_path(tree, &e); !es.ok()) return es;
    *record = e.record;
    return Status::success();
}

// The quick step for a run through the index: it moves within the decoded leaf and reads no page.
// False means nothing was changed and the caller has to use next() or prev(), as at the leaf's
// edge or when the path is out of date.
bool NdxFile::step_in_leaf(bool forward, std::uint32_t* record) {
    if (!path_fresh_ || leaf_ == nullptr || cursor_.where != CursorState::on_entry) return false;
    const NdxPage& leaf = *leaf_;
    std::uint32_t& index = path_.back().index;
    if (forward ? index + 1 >= leaf.size() : index == 0 || index > leaf.size()) return false;
    index = forward ? index + 1 : index - 1;
    cursor_.record = *record = leaf.record(index);
    // The key is kept in step with the record because a later search starts from both once the
    // path is out of date.
    std::memcpy(cursor_.key, leaf.key(index).data(), info_.key_length);
    return true;
}

// Finds the page number of the leaf beside the current one from the parent alone, and only if the
// parent is already in memory, so it costs no read.
std::uint32_t NdxFile::neighbour_leaf(bool forward) const {
    // At the parent's edge the walk goes up and down again, once in many leaves: 0 then.
    if (!path_fresh_ || path_.size() < 2) return 0;
    const NdxStep& up = path_[path_.size() - 2];
    const NdxPage* parent = pages_->resident(up.page);
    if (parent == nullptr || parent->leaf) return 0;
    std::uint32_t next = 0;
    // A page with n keys has n + 1 children. With 3 keys the children are 0 to 3, so from child 2
    // there is still a next one and from child 3 there is none.
    if (forward && up.index < parent->size()) next = parent->child(up.index + 1);
    if (!forward && up.index > 0) next = parent->child(up.index - 1);
    // The number comes from the file, so it is checked against the page count before use. Page 0
    // is the header and can never be a leaf, which leaves 0 free to mean none.
    return next < pages_->header().page_count ? next : 0;
}

// The path must not be empty here, as its last step is read without a test. A neighbour already in
// memory is not fetched again.
void NdxFile::prefetch_neighbour(bool forward) {
    prefetched_for_ = path_.back().page;
    const std::uint32_t next = neighbour_leaf(forward);
    if (next != 0 && pages_->resident(next) == nullptr)
        pages_->file().prefetch(std::uint64_t{next} * kNdxPageSize, kNdxPageSize);
}

// Looks up the record some entries ahead, or behind for a negative distance, without moving the
// cursor. 0 means it is not known, which cannot be mistaken for an entry because insert refuses
// record 0.
std::uint32_t NdxFile::record_ahead(int distance) {
    if (!path_fresh_ || leaf_ == nullptr) return 0;
    // Signed, so that one step back from index 0 gives -1 and not a huge number.
    const std::int64_t at = std::int64_t{path_.back().index} + distance;
    if (at >= 0 && at < static_cast<std::int64_t>(leaf_->size()))
        return leaf_->record(static_cast<std::size_t>(at));
    return record_beyond_leaf(at);
}

// Once a leaf or so: kept apart so that the step within the leaf stays small.
[[gnu::noinline]] std::uint32_t NdxFile::record_beyond_leaf(std::int64_t at) {
    const std::uint32_t page = path_.back().page;
    const auto n = static_cast<std::int64_t>(leaf_->size());
    const bool forward = at >= n;
    // The neighbour's record numbers are kept for as long as the leaf and the direction stay the
    // same.
    if (ahead_leaf_ != page || ahead_forward_ != forward) {
        // The neighbouring leaf, decoded now and left in the page cache for the step into it.
        ahead_leaf_ = page;
        // Leaf and direction are noted before the read. If that fails, the list stays empty and
        // later calls for the same leaf return 0 without trying again.
        ahead_forward_ = forward;
        ahead_records_.clear();
        const std::uint32_t next = neighbour_leaf(forward);
        NdxPage* other = nullptr;
        if (next == 0 || !pages_->read(next, &other).ok() || !other->leaf) return 0;
        for (std::size_t i = 0; i < other->size(); ++i) ahead_records_.push_back(other->record(i));
    }
    const auto m = static_cast<std::int64_t>(ahead_records_.size());
    // From a leaf of 40 entries, position 42 is entry 2 of the next leaf; position -1 is the last
    // entry of the leaf before, 29 if that has 30. Anything beyond that one neighbour gives 0.
    const std::int64_t there = forward ? at - n : m + at;
    return there >= 0 && there < m ? ahead_records_[static_cast<std::size_t>(there)] : 0;
}

Status NdxFile::current(std::string* key, std::uint32_t* record) {
    if (cursor_.where != CursorState::on_entry)
        return Status::error(Code::end_of_index, 0, "the cursor is not on an entry");
    std::string_view k(reinterpret_cast<const char*>(cursor_.key), info_.key_length);
    if (!path_fresh_) {
        // After a change the entry may be gone, so it is looked up before it is reported. The view
        // k points into cursor_.key, which locate writes to; locate works from its own copy of the
        // key, so source and target do not overlap.
        if (Status s = locate(k, cursor_.record); !s.ok()) return s;
    }
    key->assign(k);
    *record = cursor_.record;
    return Status::success();
}

Status NdxFile::locate(std::string_view key, std::uint32_t record) {
    std::string k;
    if (Status s = normalise(key, &k); !s.ok()) return s;
    trim_pages();
    NdxTree tree(*pages_);
    bool at_end = false;
    path_fresh_ = false;
    if (Status s = tree.find(k, record, false, &path_, &at_end); !s.ok()) return s;
    // The cursor takes this place even when the entry turns out to be missing. path_fresh_ stays
    // false in that case, so next() and prev() search for the neighbours of the pair asked for.
    place(k, record);
    NdxEntry e;
    if (!at_end) {
        if (Status s = tree.entry_at(path_, &e); !s.ok()) return s;
        if (e.record == record && compare_keys(info_.type, e.key, k) == 0) {
            path_fresh_ = true;
            leaf_ = pages_->resident(path_.back().page);
            return Status::success();
        }
    }
    return Status::error(Code::not_found, kDetailIndexNoEntry,
                         "record " + std::to_string(record) + " is not indexed under that key");
}

Status NdxFile::check_writable(std::uint32_t record) const {
    if (!pages_->writable())
        return invalid(kDetailIndexReadOnly, "the index is open for reading only");
    if (record == 0) return invalid(kDetailIndexRecordZero, "record number 0");
    return Status::success();
}

// Ends every insert or remove that got as far as begin_change, whether it succeeded or not.
// Entries may have shifted or moved to other pages, so the path and the records read ahead are
// given up; the cursor's key and record stay.
Status NdxFile::finish_change(Status status) {
    path_fresh_ = false;
    ahead_leaf_ = 0;
    return pages_->end_change(std::move(status));
}

Status NdxFile::insert(std::string_view key, std::uint32_t record) {
    if (Status s = check_writable(record); !s.ok()) return s;
    std::string k;
    if (Status s = normalise(key, &k); !s.ok()) return s;
    trim_pages();
    NdxTree tree(*pages_);
    // A path of its own, so an insert that is refused leaves the cursor's path usable.
    NdxPath at;
    bool at_end = false;
    NdxEntry e;
    if (info_.unique) {
        if (Status s = tree.find_key(k, false, &at, &at_end); !s.ok()) return s;
        if (!at_end) {
            if (Status s = tree.entry_at(at, &e); !s.ok()) return s;
            // In a unique index the first record of a key stays and a later one is passed over as
            // a success. Adding the very same pair again therefore succeeds here, while an index
            // that is not unique reports a duplicate.
            if (compare_keys(info_.type, e.key, k) == 0) return Status::success();
        }
    }
    if (Status s = tree.find(k, record, false, &at, &at_end); !s.ok()) return s;
    if (!at_end) {
        if (Status s = tree.entry_at(at, &e); !s.ok()) return s;
        if (e.record == record && compare_keys(info_.type, e.key, k) == 0)
            return invalid(kDetailIndexDuplicate,
                           "record " + std::to_string(record) + " is already indexed there");
    }
    // The change begins only after the checks, so a refused insert leaves no pending pages. The
    // place found above is used at once, as another change would make it wrong.
    pages_->begin_change();
    return finish_change(tree.insert(at, k, record));
}

Status NdxFile::remove(std::string_view key, std::uint32_t record) {
    if (Status s = check_writable(record); !s.ok()) return s;
    std::string k;
    if (Status s = normalise(key, &k); !s.ok()) return s;
    trim_pages();
    NdxTree tree(*pages_);
    NdxPath at;
    bool at_end = false;
    if (Status s = tree.find(k, record, false, &at, &at_end); !s.ok()) return s;
    NdxEntry e;
    bool found = !at_end && tree.entry_at(at, &e).ok() && e.record == record &&
                 compare_keys(info_.type, e.key, k) == 0;
    if (!found)
        return Status::error(Code::not_found, kDetailIndexNoEntry,
                             "record " + std::to_string(record) + " is not indexed under that key");
    pages_->begin_change();
    return finish_change(tree.remove(at));
}

Status NdxFile::flush() {
    return pages_->flush(false);
}

Status NdxFile::commit() {
    return pages_->flush(true);
}

void NdxFile::drop_pending() {
    pages_->discard();
    // leaf_ may now point to a page that was thrown away; clearing the flag keeps it from being
    // used until a new move sets it.
    path_fresh_ = false;
    ahead_leaf_ = 0;
}

bool NdxFile::pending() const {
    return pages_->pending();
}

std::size_t NdxFile::pending_pages() const {
    return pages_->pending_pages();
}

Status NdxFile::restore_cursor(const CursorState& state) {
    path_fresh_ = false;
    // A state with valid 0 holds no position, so the cursor goes before the first entry.
    if (state.valid == 0) {
        first();
        return Status::success();
    }
    // Searches take key_length bytes from the saved key, so a state with another length cannot be
    // used. Whether the saved entry still exists is not checked here; current() finds that out,
    // and next() and prev() work without it.
    if (state.key_length != info_.key_length || state.where > CursorState::after_last)
        return invalid(kDetailIndexBadCursor, "saved cursor does not belong to this index");
    cursor_ = state;
    return Status::success();
}

}  // namespace qb::engine

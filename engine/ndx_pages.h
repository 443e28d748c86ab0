// The pages of one open .NDX: the header, a cache of decoded tree pages, and the changes not yet
// written to the file.
//
// Two ways of writing:
//   write-through  (no journal)  every successful operation is written at its end, new pages
//                  first, changed pages next, the header last.  A kill during that write-out may
//                  tear the index; tools and tests that rebuild on failure use this.
//   journalled     (a journal side file, ndx_journal.h)  changed pages stay in the cache until
//                  flush(), which makes all of them reach the file or none: a kill between two
//                  flushes leaves the index as the last flush wrote it.
//
// States of one operation (begin_change .. end_change):
//   idle       no operation under way; dirty pages of earlier operations may be pending
//   changing   the tree calls modify() before it changes a page (its prior state is kept) and
//              allocate() for new pages
//   end_change(ok)      -> idle, the changes join the pending ones (written at once when
//                          write-through; the owner bounds them through pending_pages)
//   end_change(failed)  -> idle, every page the operation touched is as before it began
//
// A flush with one changed page and no change to the header writes that page alone, without the
// journal: one aligned 512-byte write is not torn by a kill (and is one sector on the disk).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/file_io.h"
#include "engine/ndx_format.h"

namespace qb::engine {

class NdxPages {
  public:
    // journal: none for write-through.  file_length: the index file's length in bytes.
    NdxPages(std::unique_ptr<File> file, NdxJournal journal, NdxHeader header,
             std::uint64_t file_length, bool writable);

    // Reads and decodes the file's header (validated against the file size).
    static Status read_header(File& file, NdxHeader* out, std::uint64_t* file_length = nullptr);

    const NdxHeader& header() const { return header_; }
    File& file() { return *file_; }
    bool writable() const { return writable_; }
    KeyType key_type() const { return header_.info.type; }

    // A decoded, validated page (structure and in-page key order).  The pointer stays valid until
    // the next end_change, flush or trim.
    Status read(std::uint32_t number, NdxPage** out);
    // The page when it is decoded in memory already (the one read last, most often), else
    // nullptr: the step within a leaf that a run through the index takes for nearly every record.
    NdxPage* resident(std::uint32_t number) {
        if (NdxPage* page = recent(number); page != nullptr) return page;
        const auto it = cache_.find(number);
        return it == cache_.end() ? nullptr : &it->second.page;
    }

    void begin_change();
    // Inside a change (asserted in debug builds), before the page read through read() is altered.
    void modify(NdxPage* page);
    // The same for a change's last step, after which nothing can fail: no undo image is needed
    // (an entry added to a leaf with room, most inserts).
    void modify_last(NdxPage* page);
    // A new empty page numbered T; T grows by one.
    Status allocate(NdxPage** out);
    void set_root(std::uint32_t root);
    // A page no longer reachable: written as an empty leaf so that stray readers see nothing.
    void abandon(NdxPage* page);
    Status end_change(Status outcome);

    // Writes every pending page; durable: syncs the journal before and the index after the
    // in-place writes, and the emptied journal at the end.
    Status flush(bool durable);
    bool pending() const { return !dirty_.empty() || header_dirty_; }
    // Drops every pending change: memory again matches the file.
    void discard();
    std::size_t pending_pages() const { return dirty_.size(); }

    // Tree depth (levels, root = 1) once a descent reached a leaf; 0 when not known yet.
    int depth() const { return depth_; }
    void set_depth(int depth) { depth_ = depth; }

    // Between operations: drops clean pages when the cache has grown past its budget (true).
    bool trim();
    // Between operations: drops the page if it is clean.  A walk in key order leaves each leaf
    // behind for good: its memory serves the next one instead of the cache growing.
    void release(std::uint32_t number);

  private:
    struct Slot {
        NdxPage page;
        bool dirty = false;
        std::uint64_t saved_in = 0;  // the change whose undo image holds this page
    };
    void save_header();
    void undo_change();
    Status write_journal(bool durable, bool* used);
    Status write_pages();
    Status write_run(const std::vector<std::uint32_t>& pages, std::size_t from, std::size_t to);
    Status fail_flush(Status status, bool journal_used);
    void mark_clean();
    bool journalled() const { return journal_.present(); }

    std::unique_ptr<File> file_;
    NdxJournal journal_;
    NdxHeader header_;
    bool writable_;
    bool header_dirty_ = false;
    int depth_ = 0;
    using Cache = std::unordered_map<std::uint32_t, Slot>;
    Cache cache_;
    // A released page's node, whose memory the next page read is decoded into and which goes
    // back into the cache as it is: a walk in key order allocates nothing per leaf.
    Cache::node_type spare_;
    // The two pages read last, until cache_ drops pages (its entries never move otherwise): a
    // run through the index asks for its leaf and the next one by turns, without a lookup.
    struct Recent {
        std::uint32_t number = 0;
        NdxPage* page = nullptr;
    };
    Recent recent_[2];  // [0] the page read last, [1] the one before it
    NdxPage* recent(std::uint32_t number) const {
        for (const Recent& r : recent_) {
            if (r.page != nullptr && r.number == number) return r.page;
        }
        return nullptr;
    }
    void remember(std::uint32_t number, NdxPage* page) {
        recent_[1] = recent_[0];
        recent_[0] = {number, page};
    }
    void forget_recent() { recent_[0] = recent_[1] = Recent{}; }
    std::vector<std::uint32_t> dirty_;  // pages with Slot::dirty, in no order

    // What the file holds since the last flush.
    std::uint32_t flushed_page_count_;
    std::uint64_t flushed_length_;
    // A flush that failed and could not be undone: the file is in an unknown state until the
    // journal is rolled back by the next open, so nothing more is written.
    Status broken_;

    // The change under way: its serial, the header and depth before it, and the pages before it.
    std::uint64_t change_ = 1;
    bool changing_ = false;  // between begin_change and end_change
    std::uint32_t change_page_count_ = 0;
    bool header_saved_ = false;
    bool header_was_dirty_ = false;
    NdxHeader header_before_;
    int depth_before_ = 0;
    std::vector<std::pair<std::uint32_t, NdxPageBytes>> undo_;
};

}  // namespace qb::engine

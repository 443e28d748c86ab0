// The pages of one open .NDX: the header, a cache of decoded tree pages, and the changes of
// the operation in progress.
//
// States of a change:
//   idle      no page is dirty.  read() may fill or trim the cache.
//   changing  a tree operation has called modify()/allocate(); dirty pages live only in memory.
//   write_out()  -> idle: new pages first, then changed pages, the header last, so that a crash
//                part-way more often leaves unreachable new pages than pointers to unwritten ones.
//   discard()    -> idle: a failed operation drops its dirty pages and re-reads the header, so
//                memory again matches the file.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>

#include "engine/file_io.h"
#include "engine/ndx_format.h"

namespace qb::engine {

class NdxPages {
  public:
    NdxPages(std::unique_ptr<File> file, NdxHeader header, bool writable);

    // Reads and decodes the file's header (validated against the file size).
    static Status read_header(File& file, NdxHeader* out);

    const NdxHeader& header() const { return header_; }
    File& file() { return *file_; }
    bool writable() const { return writable_; }
    KeyType key_type() const { return header_.info.type; }

    // A decoded, validated page (structure and in-page key order).  The pointer stays valid until
    // the next discard or trim.
    Status read(std::uint32_t number, NdxPage** out);
    // Marks a page read through read() as changed by the current operation.
    void modify(NdxPage* page) { dirty_.insert(page->number); }
    // A new empty page numbered T; T grows by one.
    Status allocate(NdxPage** out);
    void set_root(std::uint32_t root);
    // A page no longer reachable: written as an empty leaf so that stray readers see nothing.
    void abandon(NdxPage* page);

    Status write_out();
    void discard();

    // Tree depth (levels, root = 1) once a descent reached a leaf; 0 when not known yet.
    int depth() const { return depth_; }
    void set_depth(int depth) { depth_ = depth; }

    // Between operations: drops the cache when it has grown past its budget.
    void trim();

  private:
    std::unique_ptr<File> file_;
    NdxHeader header_;
    bool writable_;
    bool header_dirty_ = false;
    std::uint32_t first_new_page_;  // pages numbered from here were allocated by this operation
    int depth_ = 0;
    std::unordered_map<std::uint32_t, NdxPage> cache_;
    std::set<std::uint32_t> dirty_;
};

}  // namespace qb::engine

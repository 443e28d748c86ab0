// Walking and changing the B+tree of one .NDX.  A position is a path of (page, index) steps from
// the root: in an interior page the index names the child taken (n = the rightmost child); in the
// leaf it names an entry, or n for "after the last entry of this leaf".
//
// Entries are ordered by key, then by record number.  Every walk is bounded: a page met twice on
// one path, a path deeper than kNdxMaxDepth, or leaves at different depths give Code::corrupt.
//
// What the tree looks like after removals: pages may stay underfull.  A leaf that loses its last
// entry is unlinked from its parent and abandoned (written as an empty leaf, never reused: the
// format has no free list).  An interior page is never left with a single child, since some readers
// read its rightmost pointer only when it has a key: it takes a child from a neighbour or merges
// into it.  A root left with one child is replaced by that child.  Interior keys stay exactly
// the highest key below them.  The result satisfies the same invariants as a freshly built tree.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ndx_pages.h"

namespace qb::engine {

using NdxPath = std::vector<NdxStep>;

class NdxTree {
  public:
    explicit NdxTree(NdxPages& pages) : pages_(pages) {}

    // Position of the first entry >= (key, record), or > (key, record) when after is set.
    // *at_end: no such entry; the path then ends after the last entry of the last leaf.
    Status find(std::string_view key, std::uint32_t record, bool after, NdxPath* path,
                bool* at_end);
    // Position of the first key >= key (after: > key), regardless of record numbers.
    Status find_key(std::string_view key, bool after, NdxPath* path, bool* at_end);
    Status first_entry(NdxPath* path, bool* at_end);
    Status last_entry(NdxPath* path, bool* at_start);
    // Steps to the next / previous entry.  At the end (start) the path is left unchanged.
    Status step_forward(NdxPath* path, bool* at_end);
    Status step_back(NdxPath* path, bool* at_start);
    // The entry under a leaf position that is on an entry (its key valid until the page changes).
    Status entry_at(const NdxPath& path, NdxEntry* out);

    // Inserts before the position found by find(key, record, false).
    Status insert(const NdxPath& position, std::string_view key, std::uint32_t record);
    // Removes the entry the path is on.
    Status remove(const NdxPath& position);

  private:
    enum class Descent { lower, upper, leftmost, rightmost };
    Status descend(std::uint32_t page, Descent how, std::string_view key, NdxPath* path);
    Status settle(NdxPath* path, bool* at_end);
    // Moves a leaf position at its leaf's end (start) onto the neighbouring leaf when the parent
    // leads there directly; false, nothing changed, when the walk must go further.
    bool next_leaf(NdxPath* path, bool forward);
    Status split(NdxPath& path, std::size_t level);
    Status fix_separator(const NdxPath& path, std::string_view new_highest);
    Status unlink(NdxPath& path, std::size_t level);
    Status shore_up(NdxPath& path, std::size_t level);
    Status collapse_root();

    NdxPages& pages_;
};

}  // namespace qb::engine

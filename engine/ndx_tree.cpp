/*
 * Finds and steps through index entries by path: one step per level from the root down, each a
 * page and an index, the last one a position in a leaf. A lookup descends from the root, then
 * moves the position onto a real entry, since a descent may stop one past its leaf's last entry.
 * Stepping to a neighbour climbs to the nearest ancestor with a child on the wanted side and
 * descends again from there. Longer walks work on a copy of the path, so the caller's position
 * changes only on success.
 */
#include "engine/ndx_tree.h"

#include <algorithm>

#include "engine/detail_codes.h"

namespace qb::engine {
namespace {

Status depth_fault(std::uint32_t page, std::string message) {
    return Status::error(Code::corrupt, kDetailIndexDepth,
                         "index page " + std::to_string(page) + ": " + std::move(message),
                         std::uint64_t{page} * kNdxPageSize);
}

}  // namespace

// Extends path from page number down to a leaf. On entry path must hold exactly the ancestors of
// that page, none for the root, because the cycle check, the depth limit and the final level count
// all look at the whole path. On failure path keeps the steps pushed so far.
Status NdxTree::descend(std::uint32_t number, Descent how, std::string_view key, NdxPath* path) {
    KeyType type = pages_.key_type();
    for (;;) {
        bool seen = std::any_of(path->begin(), path->end(),
                                [&](const NdxStep& s) { return s.page == number; });
        if (seen) return depth_fault(number, "page is its own ancestor (a cycle)");
        // Together with the cycle check this bounds the loop on a damaged file.
        if (path->size() >= static_cast<std::size_t>(kNdxMaxDepth))
            return depth_fault(number, "tree deeper than " + std::to_string(kNdxMaxDepth));
        NdxPage* page = nullptr;
        if (Status s = pages_.read(number, &page); !s.ok()) return s;
        std::uint32_t n = static_cast<std::uint32_t>(page->size());
        std::uint32_t index = n;
        if (how == Descent::leftmost) index = 0;
        if (how == Descent::lower || how == Descent::upper) {
            // Keys within a page are in order (checked when it was read): a binary search.
            std::uint32_t low = 0;
            // With keys 10, 20, 20, 30 and 20 sought, lower ends at index 1 and upper at 3. For 40
            // both end at 4, the page's size, which in an interior page selects the rightmost
            // child.
            while (low < index) {
                const std::uint32_t mid = low + (index - low) / 2;
                const int c = compare_keys(type, page->key(mid), key);
                if (how == Descent::lower ? c < 0 : c <= 0) {
                    low = mid + 1;
                } else {
                    index = mid;
                }
            }
        }
        path->push_back({number, index});
        if (page->leaf) break;
        number = page->child(index);
    }
    int levels = static_cast<int>(path->size());
    // Zero means the depth is not known yet: the first complete descent sets it, and later ones
    // must reach their leaf at the same level.
    if (pages_.depth() == 0) pages_.set_depth(levels);
    if (pages_.depth() != levels)
        return depth_fault(path->back().page, "leaves at depths " + std::to_string(levels) +
                                                  " and " + std::to_string(pages_.depth()));
    return Status::success();
}

// At the end of the index the path is left as it was, one past its leaf's last entry.
Status NdxTree::settle(NdxPath* path, bool* at_end) {
    // Moves a leaf position that sits after its leaf's last entry onto the next entry.
    NdxPage* here = nullptr;
    if (Status s = pages_.read(path->back().page, &here); !s.ok()) return s;
    if (path->back().index < here->size()) {
        *at_end = false;
        return Status::success();
    }
    NdxPath probe = *path;
    for (;;) {
        NdxPage* leaf = nullptr;
        if (Status s = pages_.read(probe.back().page, &leaf); !s.ok()) return s;
        // The outer loop repeats because the leaf just reached may itself be empty.
        if (probe.back().index < leaf->size()) break;
        probe.pop_back();
        for (;;) {
            if (probe.empty()) {
                *at_end = true;
                return Status::success();
            }
            NdxPage* page = nullptr;
            if (Status s = pages_.read(probe.back().page, &page); !s.ok()) return s;
            if (probe.back().index < page->size()) break;
            probe.pop_back();
        }
        NdxPage* page = nullptr;
        if (Status s = pages_.read(probe.back().page, &page); !s.ok()) return s;
        // The index was below the page's size, so the increment reaches the size at most: with 3
        // keys, index 2 becomes 3, the rightmost child.
        std::uint32_t child = page->child(++probe.back().index);
        if (Status s = descend(child, Descent::leftmost, {}, &probe); !s.ok()) return s;
    }
    *at_end = false;
    *path = std::move(probe);
    return Status::success();
}

// False says only that this shortcut does not apply, not that the index ends here; the path is
// then unchanged.
bool NdxTree::next_leaf(NdxPath* path, bool forward) {
    // The neighbour under the same parent, when it is a leaf with entries that the path does not
    // hold already; anything else (the parent's edge, an empty leaf, damage) takes the full walk,
    // which reports what it finds.
    const std::size_t levels = path->size();
    if (levels < 2) return false;
    NdxStep& up = (*path)[levels - 2];
    NdxPage* parent = nullptr;
    if (!pages_.read(up.page, &parent).ok() || parent->leaf) return false;
    if (forward ? up.index >= parent->size() : up.index == 0) return false;
    const std::uint32_t next = parent->child(forward ? up.index + 1 : up.index - 1);
    for (const NdxStep& step : *path) {
        if (step.page == next) return false;
    }
    NdxPage* leaf = nullptr;
    if (!pages_.read(next, &leaf).ok() || !leaf->leaf || leaf->empty()) return false;
    up.index = forward ? up.index + 1 : up.index - 1;
    path->back() = {next, forward ? 0 : static_cast<std::uint32_t>(leaf->size() - 1)};
    return true;
}

Status NdxTree::step_forward(NdxPath* path, bool* at_end) {
    // Most steps stay in the leaf: no walk and no copy of the path.
    NdxPage* leaf = nullptr;
    if (Status s = pages_.read(path->back().page, &leaf); !s.ok()) return s;
    if (path->back().index + 1 < leaf->size()) {
        ++path->back().index;
        *at_end = false;
        return Status::success();
    }
    if (next_leaf(path, true)) {
        *at_end = false;
        return Status::success();
    }
    NdxPath probe = *path;
    // This may point one past the leaf's last entry, a position that settle accepts and resolves.
    ++probe.back().index;
    if (Status s = settle(&probe, at_end); !s.ok()) return s;
    if (!*at_end) *path = std::move(probe);
    return Status::success();
}

// Also accepts a position one past the leaf's last entry, as a rightmost descent leaves it. At the
// start of the index the path stays unchanged.
Status NdxTree::step_back(NdxPath* path, bool* at_start) {
    if (path->back().index > 0) {
        --path->back().index;
        *at_start = false;
        return Status::success();
    }
    if (next_leaf(path, false)) {
        *at_start = false;
        return Status::success();
    }
    NdxPath probe = *path;
    for (;;) {
        // After a rightmost descent the index equals the leaf's size, so 0 here means an empty
        // leaf and the climb goes on.
        if (probe.back().index > 0) {
            --probe.back().index;
            break;
        }
        probe.pop_back();
        while (!probe.empty() && probe.back().index == 0) probe.pop_back();
        if (probe.empty()) {
            *at_start = true;
            return Status::success();
        }
        NdxPage* page = nullptr;
        if (Status s = pages_.read(probe.back().page, &page); !s.ok()) return s;
        std::uint32_t child = page->child(--probe.back().index);
        if (Status s = descend(child, Descent::rightmost, {}, &probe); !s.ok()) return s;
    }
    *at_start = false;
    *path = std::move(probe);
    return Status::success();
}

Status NdxTree::first_entry(NdxPath* path, bool* at_end) {
    path->clear();
    if (Status s = descend(pages_.header().root, Descent::leftmost, {}, path); !s.ok()) return s;
    return settle(path, at_end);
}

Status NdxTree::last_entry(NdxPath* path, bool* at_start) {
    path->clear();
    if (Status s = descend(pages_.header().root, Descent::rightmost, {}, path); !s.ok()) return s;
    return step_back(path, at_start);
}

// Finds the first entry whose key is not less than the one sought or, with after set, the first
// that is greater.
Status NdxTree::find_key(std::string_view key, bool after, NdxPath* path, bool* at_end) {
    path->clear();
    Descent how = after ? Descent::upper : Descent::lower;
    if (Status s = descend(pages_.header().root, how, key, path); !s.ok()) return s;
    return settle(path, at_end);
}

// Relies on equal keys being ordered by record. With records 3, 5 and 9 under one key and 5
// sought, the walk starts behind 9 and stops on 5, or on 9 when after is set. The cost grows with
// the number of equal keys stepped over.
Status NdxTree::find(std::string_view key, std::uint32_t record, bool after, NdxPath* path,
                     bool* at_end) {
    // From the first greater key, step back over the equal keys whose records come later.  New
    // records usually carry the highest number, so an append among duplicates costs one probe.
    if (Status s = find_key(key, true, path, at_end); !s.ok()) return s;
    auto goes_before = [&](std::uint32_t entry_record, std::string_view entry_key) {
        bool later = after ? entry_record > record : entry_record >= record;
        return later && compare_keys(pages_.key_type(), entry_key, key) == 0;
    };
    for (;;) {
        NdxStep& here = path->back();
        if (here.index > 0) {
            // The entry before is in the same leaf: no walk needed.
            NdxPage* leaf = nullptr;
            if (Status s = pages_.read(here.page, &leaf); !s.ok()) return s;
            // An index equal to the size is valid here, being the end position; a larger one would
            // read past the leaf's entries.
            if (here.index > leaf->size() ||
                !goes_before(leaf->record(here.index - 1), leaf->key(here.index - 1)))
                break;
            --here.index;
            *at_end = false;
            continue;
        }
        // The entry before lies in another leaf; a copy is moved, so path stays put if that entry
        // does not qualify.
        NdxPath probe = *path;
        bool at_start = false;
        if (Status s = step_back(&probe, &at_start); !s.ok()) return s;
        if (at_start) break;
        NdxEntry e;
        if (Status s = entry_at(probe, &e); !s.ok()) return s;
        if (!goes_before(e.record, e.key)) break;
        *path = std::move(probe);
        *at_end = false;
    }
    return Status::success();
}

Status NdxTree::entry_at(const NdxPath& path, NdxEntry* out) {
    NdxPage* leaf = nullptr;
    if (Status s = pages_.read(path.back().page, &leaf); !s.ok()) return s;
    // The end position is reported as end_of_index, not as corruption.
    if (path.back().index >= leaf->size())
        return Status::error(Code::end_of_index, 0, "position is past the last entry");
    *out = leaf->entry(path.back().index);
    return Status::success();
}

}  // namespace qb::engine

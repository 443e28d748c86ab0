// Removal.  Order of work: first lower the one ancestor key that named the removed entry as the
// highest key of its subtree (to the entry before it), then unlink a leaf left empty, then keep
// every interior page at two or more children, then collapse a root left with one child.
#include <algorithm>

#include "engine/detail_codes.h"
#include "engine/ndx_tree.h"

namespace qb::engine {
namespace {

// The lowest level above the leaf whose step goes through a keyed entry (not the rightmost
// pointer), or -1 when the path runs along the right edge of the tree.
int keyed_level(NdxPages& pages, const NdxPath& path, Status* status) {
    for (int level = static_cast<int>(path.size()) - 2; level >= 0; --level) {
        NdxPage* page = nullptr;
        *status = pages.read(path[level].page, &page);
        if (!status->ok()) return -1;
        if (path[level].index < page->size()) return level;
    }
    return -1;
}

}  // namespace

Status NdxTree::remove(const NdxPath& position) {
    NdxPath path = position;
    NdxPage* leaf = nullptr;
    if (Status s = pages_.read(path.back().page, &leaf); !s.ok()) return s;
    if (path.back().index + 1 == leaf->size()) {
        // The removed entry is its leaf's highest; the key above that described it must drop to
        // the entry before it.  Without one the whole subtree empties and is unlinked below.
        NdxPath before = path;
        bool at_start = false;
        if (Status s = step_back(&before, &at_start); !s.ok()) return s;
        if (!at_start) {
            NdxEntry e;
            if (Status s = entry_at(before, &e); !s.ok()) return s;
            if (Status s = fix_separator(path, e.key); !s.ok()) return s;
        }
        if (Status s = pages_.read(path.back().page, &leaf); !s.ok()) return s;
    }
    pages_.modify(leaf);
    leaf->erase(path.back().index);
    if (leaf->empty() && path.size() > 1) {
        if (Status s = unlink(path, path.size() - 1); !s.ok()) return s;
    }
    return collapse_root();
}

Status NdxTree::fix_separator(const NdxPath& path, std::string_view new_highest) {
    Status status;
    int level = keyed_level(pages_, path, &status);
    if (!status.ok() || level < 0) return status;
    NdxPage* page = nullptr;
    if (Status s = pages_.read(path[level].page, &page); !s.ok()) return s;
    pages_.modify(page);
    page->set_key(path[level].index, new_highest);
    return Status::success();
}

// The page at path[level] has no entries left (a leaf) or no child left: drop its pointer from
// the parent.  Dropping the parent's rightmost pointer makes its last keyed child the rightmost;
// that child's key was already the new highest key, which fix_separator wrote above.
Status NdxTree::unlink(NdxPath& path, std::size_t level) {
    NdxPage* gone = nullptr;
    if (Status s = pages_.read(path[level].page, &gone); !s.ok()) return s;
    pages_.abandon(gone);
    NdxPage* parent = nullptr;
    if (Status s = pages_.read(path[level - 1].page, &parent); !s.ok()) return s;
    std::uint32_t at = path[level - 1].index;
    pages_.modify(parent);
    if (at < parent->size()) {
        parent->erase(at);
    } else if (!parent->empty()) {
        parent->right_child = parent->back().child;
        parent->truncate(parent->size() - 1);
    } else {
        // A parent with a single child (another writer's file) is now empty too.
        if (level - 1 == 0) {
            pages_.set_root(parent->number);
            parent->leaf = true;
            parent->right_child = 0;
            pages_.set_depth(1);
            return Status::success();
        }
        return unlink(path, level - 1);
    }
    if (!parent->empty() || level - 1 == 0) return Status::success();
    return shore_up(path, level - 1);
}

// The interior page at path[level] (not the root) has a single child left.  It takes one child
// from a full neighbour, or else merges its child into the neighbour and is unlinked.
Status NdxTree::shore_up(NdxPath& path, std::size_t level) {
    NdxPage* page = nullptr;
    NdxPage* parent = nullptr;
    if (Status s = pages_.read(path[level].page, &page); !s.ok()) return s;
    if (Status s = pages_.read(path[level - 1].page, &parent); !s.ok()) return s;
    std::uint32_t at = path[level - 1].index;
    bool left = at > 0;
    NdxPage* sibling = nullptr;
    if (Status s = pages_.read(parent->child(left ? at - 1 : at + 1), &sibling); !s.ok()) return s;
    if (sibling->leaf)
        return Status::error(
            Code::corrupt, kDetailIndexDepth,
            "index page " + std::to_string(sibling->number) + ": a leaf beside an interior page");
    // Re-read: reading the sibling may not move cached pages, but keep the pointers fresh.
    if (Status s = pages_.read(path[level].page, &page); !s.ok()) return s;
    if (Status s = pages_.read(path[level - 1].page, &parent); !s.ok()) return s;
    pages_.modify(page);
    pages_.modify(parent);
    pages_.modify(sibling);
    std::uint32_t only = page->right_child;
    bool full = sibling->size() >= pages_.header().keys_per_page;
    if (left) {
        const std::string_view between = parent->key(at - 1);  // highest key of the sibling
        if (full) {
            std::uint32_t moved = sibling->right_child;
            const NdxEntry sibling_highest = sibling->back();
            sibling->right_child = sibling_highest.child;
            page->push_back(moved, 0, between);
            // The sibling's bytes past its new end still hold the key that moves up.
            sibling->truncate(sibling->size() - 1);
            parent->set_key(at - 1, sibling_highest.key);
            return Status::success();
        }
        sibling->push_back(sibling->right_child, 0, between);
        sibling->right_child = only;
        if (at < parent->size()) {
            parent->set_child(at, sibling->number);
        } else {
            parent->right_child = sibling->number;
        }
        parent->erase(at - 1);
    } else {
        const std::string_view mine = parent->key(0);  // highest key under this page
        if (full) {
            page->push_back(only, 0, mine);
            page->right_child = sibling->child(0);
            parent->set_key(0, sibling->key(0));
            sibling->erase(0);
            return Status::success();
        }
        sibling->insert(0, only, 0, mine);
        parent->erase(0);
    }
    pages_.abandon(page);
    if (!parent->empty() || level - 1 == 0) return Status::success();
    return shore_up(path, level - 1);
}

Status NdxTree::collapse_root() {
    for (;;) {
        NdxPage* root = nullptr;
        if (Status s = pages_.read(pages_.header().root, &root); !s.ok()) return s;
        if (root->leaf || !root->empty()) return Status::success();
        std::uint32_t child = root->right_child;
        pages_.abandon(root);
        pages_.set_root(child);
        if (pages_.depth() > 1) pages_.set_depth(pages_.depth() - 1);
    }
}

}  // namespace qb::engine

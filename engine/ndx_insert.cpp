// Insertion and page splits.  An entry always goes in front of the first greater entry in that
// entry's own leaf, or at the end of the last leaf, so an insertion alone never changes the
// highest key of a subtree that has a key in its parent; only splits touch the parents.
#include "engine/ndx_tree.h"

namespace qb::engine {

Status NdxTree::insert(const NdxPath& position, std::string_view key, std::uint32_t record) {
    NdxPath path = position;
    NdxPage* leaf = nullptr;
    if (Status s = pages_.read(path.back().page, &leaf); !s.ok()) return s;
    std::uint32_t index =
        std::min<std::uint32_t>(path.back().index, static_cast<std::uint32_t>(leaf->size()));
    if (leaf->size() < pages_.header().keys_per_page) {
        pages_.modify_last(leaf);
        leaf->insert(index, 0, record, key);
        return Status::success();
    }
    pages_.modify(leaf);
    leaf->insert(index, 0, record, key);
    return split(path, path.size() - 1);
}

// Splits the overfull page at path[level]: the old page keeps the lower half, a new page appended
// at the end of the file takes the upper half, and the parent gets the old page's highest key as
// the separator in front of the pointer that now leads to the new page.
Status NdxTree::split(NdxPath& path, std::size_t level) {
    NdxPage* page = nullptr;
    if (Status s = pages_.read(path[level].page, &page); !s.ok()) return s;
    NdxPage* right = nullptr;
    if (Status s = pages_.allocate(&right); !s.ok()) return s;
    pages_.modify(page);
    right->leaf = page->leaf;
    std::size_t count = page->size();
    std::size_t keep = count / 2;
    // The separator that goes up views the old page, whose bytes past `keep` stay as they were.
    std::string_view separator;
    if (page->leaf) {
        right->assign_tail(*page, keep);
        page->truncate(keep);
        separator = page->key(keep - 1);
    } else {
        // Entry `keep` moves up: its child becomes the old page's rightmost child.
        right->assign_tail(*page, keep + 1);
        right->right_child = page->right_child;
        page->right_child = page->child(keep);
        separator = page->key(keep);
        page->truncate(keep);
    }

    if (level == 0) {
        NdxPage* root = nullptr;
        if (Status s = pages_.allocate(&root); !s.ok()) return s;
        root->leaf = false;
        root->push_back(page->number, 0, separator);
        root->right_child = right->number;
        pages_.set_root(root->number);
        if (pages_.depth() != 0) pages_.set_depth(pages_.depth() + 1);
        return Status::success();
    }
    NdxPage* parent = nullptr;
    if (Status s = pages_.read(path[level - 1].page, &parent); !s.ok()) return s;
    std::uint32_t at = path[level - 1].index;
    pages_.modify(parent);
    if (at < parent->size()) {
        parent->set_child(at, right->number);
    } else {
        parent->right_child = right->number;
    }
    parent->insert(at, page->number, 0, separator);
    if (parent->size() <= pages_.header().keys_per_page) return Status::success();
    return split(path, level - 1);
}

}  // namespace qb::engine

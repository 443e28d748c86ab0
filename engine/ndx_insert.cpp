// Insertion and page splits.  An entry always goes in front of the first greater entry in that
// entry's own leaf, or at the end of the last leaf, so an insertion alone never changes the
// highest key of a subtree that has a key in its parent; only splits touch the parents.
#include "engine/ndx_tree.h"

namespace qb::engine {

Status NdxTree::insert(const NdxPath& position, std::string_view key, std::uint32_t record) {
    NdxPath path = position;
    NdxPage* leaf = nullptr;
    if (Status s = pages_.read(path.back().page, &leaf); !s.ok()) return s;
    std::uint32_t index = std::min<std::uint32_t>(path.back().index,
                                                  static_cast<std::uint32_t>(leaf->entries.size()));
    if (leaf->entries.size() < pages_.header().keys_per_page) {
        pages_.modify_last(leaf);
        leaf->entries.insert(leaf->entries.begin() + index, NdxEntry{0, record, std::string(key)});
        return Status::success();
    }
    pages_.modify(leaf);
    leaf->entries.insert(leaf->entries.begin() + index, NdxEntry{0, record, std::string(key)});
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
    std::size_t count = page->entries.size();
    std::size_t keep = count / 2;
    std::string separator;
    if (page->leaf) {
        right->entries.assign(page->entries.begin() + keep, page->entries.end());
        page->entries.resize(keep);
        separator = page->entries.back().key;
    } else {
        // Entry `keep` moves up: its child becomes the old page's rightmost child.
        right->entries.assign(page->entries.begin() + keep + 1, page->entries.end());
        right->right_child = page->right_child;
        page->right_child = page->entries[keep].child;
        separator = page->entries[keep].key;
        page->entries.resize(keep);
    }
    NdxEntry up{page->number, 0, std::move(separator)};

    if (level == 0) {
        NdxPage* root = nullptr;
        if (Status s = pages_.allocate(&root); !s.ok()) return s;
        root->leaf = false;
        root->entries.push_back(std::move(up));
        root->right_child = right->number;
        pages_.set_root(root->number);
        if (pages_.depth() != 0) pages_.set_depth(pages_.depth() + 1);
        return Status::success();
    }
    NdxPage* parent = nullptr;
    if (Status s = pages_.read(path[level - 1].page, &parent); !s.ok()) return s;
    std::uint32_t at = path[level - 1].index;
    pages_.modify(parent);
    if (at < parent->entries.size()) {
        parent->entries[at].child = right->number;
    } else {
        parent->right_child = right->number;
    }
    parent->entries.insert(parent->entries.begin() + at, std::move(up));
    if (parent->entries.size() <= pages_.header().keys_per_page) return Status::success();
    return split(path, level - 1);
}

}  // namespace qb::engine

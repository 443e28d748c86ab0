#include "engine/ndx_pages.h"

#include <vector>

namespace qb::engine {
namespace {

constexpr std::size_t kCachePages = 512;  // 256 KiB of page images: trees of ~10^5 keys fit

Status read_exact(File& file, std::uint64_t offset, NdxPageBytes* bytes) {
    std::size_t got = 0;
    if (Status s = file.read_at(offset, bytes->data(), bytes->size(), &got); !s.ok()) return s;
    if (got != bytes->size())
        return Status::error(
            Code::corrupt, ndx_detail::page_unreadable,
            "index page at offset " + std::to_string(offset) + " lies past the end of the file",
            offset);
    return Status::success();
}

}  // namespace

NdxPages::NdxPages(std::unique_ptr<File> file, NdxHeader header, bool writable)
    : file_(std::move(file)),
      header_(std::move(header)),
      writable_(writable),
      first_new_page_(header_.page_count) {}

Status NdxPages::read_header(File& file, NdxHeader* out) {
    std::uint64_t size = 0;
    if (Status s = file.size(&size); !s.ok()) return s;
    NdxPageBytes bytes{};
    std::size_t got = 0;
    if (Status s = file.read_at(0, bytes.data(), bytes.size(), &got); !s.ok()) return s;
    if (got < bytes.size()) size = std::min<std::uint64_t>(size, got);
    return decode_ndx_header(bytes, size, out);
}

Status NdxPages::read(std::uint32_t number, NdxPage** out) {
    if (auto it = cache_.find(number); it != cache_.end()) {
        *out = &it->second;
        return Status::success();
    }
    if (number == 0 || number >= header_.page_count)
        return Status::error(Code::corrupt, ndx_detail::bad_page,
                             "index page " + std::to_string(number) + " outside 1.." +
                                 std::to_string(header_.page_count - 1));
    NdxPageBytes bytes{};
    if (Status s = read_exact(*file_, std::uint64_t{number} * kNdxPageSize, &bytes); !s.ok())
        return s;
    NdxPage page;
    if (Status s = decode_ndx_page(bytes, header_, number, &page); !s.ok()) return s;
    if (Status s = check_page_order(page, key_type()); !s.ok()) return s;
    *out = &cache_.emplace(number, std::move(page)).first->second;
    return Status::success();
}

Status NdxPages::allocate(NdxPage** out) {
    if (header_.page_count == UINT32_MAX)
        return Status::error(Code::no_space, ndx_detail::full, "index has 2^32 pages");
    std::uint32_t number = header_.page_count++;
    header_dirty_ = true;
    NdxPage& page = cache_[number];
    page = NdxPage{};
    page.number = number;
    dirty_.insert(number);
    *out = &page;
    return Status::success();
}

void NdxPages::set_root(std::uint32_t root) {
    header_.root = root;
    header_dirty_ = true;
}

void NdxPages::abandon(NdxPage* page) {
    page->leaf = true;
    page->entries.clear();
    page->right_child = 0;
    modify(page);
}

Status NdxPages::write_out() {
    // New pages before the pages that will point to them; the header, which may name a new root
    // or a larger page count, last.
    std::vector<std::uint32_t> order;
    for (std::uint32_t n : dirty_)
        if (n >= first_new_page_) order.push_back(n);
    for (std::uint32_t n : dirty_)
        if (n < first_new_page_) order.push_back(n);
    for (std::uint32_t n : order) {
        NdxPageBytes bytes = encode_ndx_page(cache_.at(n), header_);
        Status s = file_->write_at(std::uint64_t{n} * kNdxPageSize, bytes.data(), bytes.size());
        if (!s.ok()) return s;
        dirty_.erase(n);
    }
    if (header_dirty_) {
        NdxPageBytes bytes = encode_ndx_header(header_);
        if (Status s = file_->write_at(0, bytes.data(), bytes.size()); !s.ok()) return s;
        header_dirty_ = false;
    }
    first_new_page_ = header_.page_count;
    return Status::success();
}

void NdxPages::discard() {
    for (std::uint32_t n : dirty_) cache_.erase(n);
    dirty_.clear();
    NdxHeader fresh;
    if (read_header(*file_, &fresh).ok()) header_ = std::move(fresh);
    header_dirty_ = false;
    first_new_page_ = header_.page_count;
    cache_.clear();
    depth_ = 0;
}

void NdxPages::trim() {
    if (dirty_.empty() && cache_.size() >= kCachePages) cache_.clear();
}

}  // namespace qb::engine

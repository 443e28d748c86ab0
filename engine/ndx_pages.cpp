#include "engine/ndx_pages.h"

#include <algorithm>
#include <cassert>

#include "engine/detail_codes.h"
#include "engine/ndx_journal.h"

namespace qb::engine {
namespace {

// Clean pages kept in memory: 4 MiB of page images (about 5 MiB as held), so the pages of an
// index of ~10^5 keys stay resident.
constexpr std::size_t kCleanPages = 8192;

Status read_exact(File& file, std::uint64_t offset, std::span<std::uint8_t, kNdxPageSize> bytes) {
    std::size_t got = 0;
    if (Status s = file.read_at(offset, bytes.data(), bytes.size(), &got); !s.ok()) return s;
    if (got != bytes.size())
        return Status::error(
            Code::corrupt, kDetailIndexPagePastEnd,
            "index page at offset " + std::to_string(offset) + " lies past the end of the file",
            offset);
    return Status::success();
}

}  // namespace

NdxPages::NdxPages(std::unique_ptr<File> file, NdxJournal journal, NdxHeader header,
                   std::uint64_t file_length, bool writable)
    : file_(std::move(file)),
      journal_(std::move(journal)),
      header_(std::move(header)),
      writable_(writable),
      flushed_page_count_(header_.page_count),
      flushed_length_(file_length) {}

Status NdxPages::read_header(File& file, NdxHeader* out, std::uint64_t* file_length) {
    std::uint64_t size = 0;
    if (Status s = file.size(&size); !s.ok()) return s;
    NdxPageBytes bytes{};
    std::size_t got = 0;
    if (Status s = file.read_at(0, bytes.data(), bytes.size(), &got); !s.ok()) return s;
    if (got < bytes.size()) size = std::min<std::uint64_t>(size, got);
    if (file_length) *file_length = size;
    return decode_ndx_header(bytes, size, out);
}

Status NdxPages::read(std::uint32_t number, NdxPage** out) {
    // A walk asks for the same leaf again and again: that one without a lookup.
    if (NdxPage* page = recent(number); page != nullptr) {
        *out = page;
        return Status::success();
    }
    if (auto it = cache_.find(number); it != cache_.end()) {
        *out = &it->second.page;
        remember(number, *out);
        return Status::success();
    }
    if (number == 0 || number >= header_.page_count)
        return Status::error(Code::corrupt, kDetailIndexPage,
                             "index page " + std::to_string(number) + " outside 1.." +
                                 std::to_string(header_.page_count - 1));
    if (spare_.empty()) {
        Cache one;
        one.emplace(number, Slot{});
        spare_ = one.extract(one.begin());
    }
    // Read straight into the page, which decodes where it lies.
    Slot& slot = spare_.mapped();
    slot.dirty = false;
    slot.saved_in = 0;
    slot.page.shape(header_);
    if (Status s = read_exact(*file_, std::uint64_t{number} * kNdxPageSize, slot.page.image());
        !s.ok())
        return s;
    if (Status s = decode_ndx_image(header_, number, &slot.page); !s.ok()) return s;
    if (Status s = check_page_order(slot.page, key_type()); !s.ok()) return s;
    spare_.key() = number;
    *out = &cache_.insert(std::move(spare_)).position->second.page;
    remember(number, *out);
    return Status::success();
}

void NdxPages::begin_change() {
    ++change_;
    changing_ = true;
    change_page_count_ = header_.page_count;
    header_saved_ = false;
    depth_before_ = depth_;
    undo_.clear();
}

void NdxPages::modify(NdxPage* page) {
    assert(changing_ && "a page changes only inside begin_change .. end_change");
    Slot& slot = cache_.at(page->number);
    if (slot.saved_in != change_ && page->number < change_page_count_) {
        undo_.emplace_back(page->number, encode_ndx_page(*page, header_));
        slot.saved_in = change_;
    }
    if (!slot.dirty) {
        slot.dirty = true;
        dirty_.push_back(page->number);
    }
}

void NdxPages::modify_last(NdxPage* page) {
    Slot& slot = cache_.at(page->number);
    if (!slot.dirty) {
        slot.dirty = true;
        dirty_.push_back(page->number);
    }
}

void NdxPages::save_header() {
    if (header_saved_) return;
    header_before_ = header_;
    header_was_dirty_ = header_dirty_;
    header_saved_ = true;
}

Status NdxPages::allocate(NdxPage** out) {
    if (header_.page_count == UINT32_MAX)
        return Status::error(Code::no_space, kDetailIndexFull, "index has 2^32 pages");
    save_header();
    std::uint32_t number = header_.page_count++;
    header_dirty_ = true;
    Slot& slot = cache_[number];
    slot.page.shape(header_);
    slot.page.leaf = true;
    slot.page.number = number;
    slot.saved_in = 0;
    slot.dirty = true;
    slot.saved_in = change_;
    dirty_.push_back(number);
    *out = &slot.page;
    return Status::success();
}

void NdxPages::set_root(std::uint32_t root) {
    save_header();
    header_.root = root;
    header_dirty_ = true;
}

void NdxPages::abandon(NdxPage* page) {
    modify(page);
    page->leaf = true;
    page->clear();
    page->right_child = 0;
}

Status NdxPages::end_change(Status outcome) {
    changing_ = false;
    if (!outcome.ok()) {
        undo_change();
        return outcome;
    }
    undo_.clear();
    return journalled() ? Status::success() : flush(false);
}

// Puts back every page the failed change touched, drops the pages it allocated.
void NdxPages::undo_change() {
    if (header_saved_) {
        header_ = header_before_;
        header_dirty_ = header_was_dirty_;
    }
    depth_ = depth_before_;
    for (const auto& [number, bytes] : undo_) {
        Slot& slot = cache_.at(number);
        if (!decode_ndx_page(bytes, header_, number, &slot.page).ok()) {
            // Cannot happen for bytes we encoded; if it did, memory no longer matches anything.
            discard();
            return;
        }
    }
    undo_.clear();
    std::erase_if(dirty_, [&](std::uint32_t n) { return n >= change_page_count_; });
    std::erase_if(cache_, [&](const auto& entry) { return entry.first >= change_page_count_; });
    forget_recent();
}

// Drops everything pending: memory again matches the file.
void NdxPages::discard() {
    dirty_.clear();
    cache_.clear();
    forget_recent();
    undo_.clear();
    NdxHeader fresh;
    std::uint64_t length = 0;
    if (read_header(*file_, &fresh, &length).ok()) {
        header_ = std::move(fresh);
        flushed_length_ = length;
    }
    header_dirty_ = false;
    flushed_page_count_ = header_.page_count;
    depth_ = 0;
}

Status NdxPages::flush(bool durable) {
    if (!broken_.ok()) return broken_;
    if (!pending()) return durable ? file_->sync() : Status::success();
    std::sort(dirty_.begin(), dirty_.end());
    bool journal_used = false;
    if (Status s = write_journal(durable, &journal_used); !s.ok())
        return fail_flush(s, journal_used);
    if (Status s = write_pages(); !s.ok()) return fail_flush(s, journal_used);
    if (durable) {
        if (Status s = file_->sync(); !s.ok()) return fail_flush(s, journal_used);
    }
    mark_clean();
    if (!journal_used) return Status::success();
    // The index is complete: the journal has done its work.  A failure to empty it is reported,
    // and the next open would undo this flush, so nothing more may be written before then.
    Status s = journal_.file->truncate(0);
    if (s.ok() && durable) s = journal_.file->sync();
    if (!s.ok()) broken_ = s;
    return s;
}

// Saves the file's bytes of every page about to be overwritten in place (the header always
// among them, so the journal names the state it belongs to), unless the flush is a single page
// that one write replaces whole.  The journal is created here when the index has none yet.
Status NdxPages::write_journal(bool durable, bool* used) {
    *used = false;
    if (!journalled()) return Status::success();
    std::size_t in_place = std::count_if(dirty_.begin(), dirty_.end(),
                                         [&](std::uint32_t n) { return n < flushed_page_count_; });
    if (!header_dirty_ && in_place <= 1) return Status::success();
    if (!journal_.file) {
        if (Status s = journal_.create(&journal_.file); !s.ok()) return s;
    }
    std::uint64_t length_after =
        std::max(flushed_length_, std::uint64_t{header_.page_count} * kNdxPageSize);
    NdxJournalImage image(flushed_length_, length_after);
    NdxPageBytes original{};
    if (Status s = read_exact(*file_, 0, original); !s.ok()) return s;
    image.add(0, original, header_dirty_ ? encode_ndx_header(header_) : original);
    for (std::uint32_t n : dirty_) {
        if (n >= flushed_page_count_) break;  // sorted: the rest are new pages
        if (Status s = read_exact(*file_, std::uint64_t{n} * kNdxPageSize, original); !s.ok())
            return s;
        image.add(n, original, encode_ndx_page(cache_.at(n).page, header_));
    }
    const std::vector<std::uint8_t>& bytes = image.bytes();
    *used = true;
    if (Status s = journal_.file->write_at(0, bytes.data(), bytes.size()); !s.ok()) return s;
    return durable ? journal_.file->sync() : Status::success();
}

// New pages before the pages that will point to them, the header last: without a journal a
// crash part-way then more often leaves unreachable new pages than pointers to unwritten ones.
Status NdxPages::write_pages() {
    auto first_new = std::lower_bound(dirty_.begin(), dirty_.end(), flushed_page_count_);
    std::size_t split = static_cast<std::size_t>(first_new - dirty_.begin());
    if (Status s = write_run(dirty_, split, dirty_.size()); !s.ok()) return s;
    if (Status s = write_run(dirty_, 0, split); !s.ok()) return s;
    if (!header_dirty_) return Status::success();
    NdxPageBytes bytes = encode_ndx_header(header_);
    return file_->write_at(0, bytes.data(), bytes.size());
}

// Writes pages[from, to) (ascending), one write per run of consecutive page numbers.
Status NdxPages::write_run(const std::vector<std::uint32_t>& pages, std::size_t from,
                           std::size_t to) {
    std::vector<std::uint8_t> buffer;
    while (from < to) {
        std::size_t end = from + 1;
        while (end < to && pages[end] == pages[end - 1] + 1) ++end;
        buffer.resize((end - from) * kNdxPageSize);
        for (std::size_t i = from; i < end; ++i) {
            NdxPageBytes bytes = encode_ndx_page(cache_.at(pages[i]).page, header_);
            std::copy(bytes.begin(), bytes.end(), buffer.begin() + (i - from) * kNdxPageSize);
        }
        Status s = file_->write_at(std::uint64_t{pages[from]} * kNdxPageSize, buffer.data(),
                                   buffer.size());
        if (!s.ok()) return s;
        from = end;
    }
    return Status::success();
}

// A write failed part-way.  Journalled: the journal puts the file back as the last flush left
// it, and the pending pages stay for a retry.  Write-through: memory is re-read from the file.
Status NdxPages::fail_flush(Status status, bool journal_used) {
    if (!journalled()) {
        discard();
        return status;
    }
    if (!journal_used) return status;  // nothing in place was touched, or one whole page
    // The journal is this process's own: no need to check it against the file.
    NdxJournalState state = NdxJournalState::clean;
    if (!roll_back_ndx_journal(*file_, *journal_.file, &state, false).ok()) broken_ = status;
    return status;
}

void NdxPages::mark_clean() {
    for (std::uint32_t n : dirty_) cache_.at(n).dirty = false;
    dirty_.clear();
    header_dirty_ = false;
    flushed_page_count_ = header_.page_count;
    flushed_length_ = std::max(flushed_length_, std::uint64_t{header_.page_count} * kNdxPageSize);
}

void NdxPages::release(std::uint32_t number) {
    assert(!changing_ && "pages are released between operations only");
    auto it = cache_.find(number);
    if (it == cache_.end() || it->second.dirty) return;
    forget_recent();
    spare_ = cache_.extract(it);
}

bool NdxPages::trim() {
    if (cache_.size() - dirty_.size() < kCleanPages) return false;
    std::erase_if(cache_, [](const auto& entry) { return !entry.second.dirty; });
    forget_recent();
    return true;
}

}  // namespace qb::engine

#include "engine/ndx_bulk.h"

#include <algorithm>
#include <cstring>

#include "engine/detail_codes.h"
#include "engine/ndx_format.h"
#include "records/byte_order.h"

namespace qb::engine {

namespace {

// The pages are written in order through this buffer, a few hundred at a time.
class PageWriter {
  public:
    explicit PageWriter(File& file) : file_(file) {}
    std::uint32_t next_page() const { return next_; }
    Status add(const NdxPageBytes& page) {
        buffer_.insert(buffer_.end(), page.begin(), page.end());
        ++next_;
        if (buffer_.size() >= kFlushBytes) return flush();
        return Status::success();
    }
    Status flush() {
        if (buffer_.empty()) return Status::success();
        if (Status s = file_.write_at(written_, buffer_.data(), buffer_.size()); !s.ok()) return s;
        written_ += buffer_.size();
        buffer_.clear();
        return Status::success();
    }

  private:
    static constexpr std::size_t kFlushBytes = 256 * kNdxPageSize;
    File& file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = kNdxPageSize;  // page 0, the header, is written last
    std::uint32_t next_ = 1;
};

struct Child {
    std::uint32_t page = 0;
    std::size_t highest = 0;  // position of the highest key below it, in the sorted order
};

Status invalid(std::string message) {
    return Status::error(Code::invalid, kDetailIndexBadCreate, std::move(message));
}

// The first 8 bytes of key from `at` on, as a number that orders as the bytes do (zeros past
// the end).
std::uint64_t head_of(const char* key, std::size_t at, std::size_t length) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t j = at + i;
        head = (head << 8) | (j < length ? static_cast<unsigned char>(key[j]) : 0u);
    }
    return head;
}

// Sorts the positions of `keys` (one buffer, `length` bytes each) by key bytes, equal keys by
// record.  The prefix all keys share is skipped and the next 8 bytes compared as one number,
// so most comparisons read neither the buffer nor the entries.
void sort_character_keys(const char* keys, std::size_t length,
                         const std::vector<NdxBuildEntry>& entries,
                         std::vector<std::uint32_t>* order) {
    std::size_t shared = length;
    for (std::size_t i = 1; i < entries.size() && shared > 0; ++i) {
        const char* key = keys + i * length;
        std::size_t same = 0;
        while (same < shared && key[same] == keys[same]) ++same;
        shared = same;
    }
    struct Sorted {
        std::uint64_t head;
        std::uint32_t position;
    };
    std::vector<Sorted> sorted(order->size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = {head_of(keys + i * length, shared, length), static_cast<std::uint32_t>(i)};
    const std::size_t rest_at = shared + 8;
    std::sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
        if (a.head != b.head) return a.head < b.head;
        if (rest_at < length) {
            const int c = std::memcmp(keys + a.position * length + rest_at,
                                      keys + b.position * length + rest_at, length - rest_at);
            if (c != 0) return c < 0;
        }
        return entries[a.position].record < entries[b.position].record;
    });
    for (std::size_t i = 0; i < sorted.size(); ++i) (*order)[i] = sorted[i].position;
}

}  // namespace

Status build_ndx(File& file, const IndexInfo& info, std::vector<NdxBuildEntry> entries) {
    NdxHeader header;
    header.info = info;
    if (info.type != KeyType::character) header.info.key_length = kNumericKeyLength;
    header.key_length = header.info.key_length;
    if (header.key_length == 0 || header.key_length > kMaxKeyLength)
        return invalid("key length must be 1..100");
    if (info.expression.empty() || info.expression.size() > kMaxExpressionLength ||
        info.expression.find('\0') != std::string::npos)
        return invalid("key expression must be 1..100 characters");
    header.group_length = ndx_group_length(header.key_length);
    header.keys_per_page = ndx_keys_per_page(header.key_length);
    const KeyType type = info.type;
    for (NdxBuildEntry& e : entries) {
        if (e.record == 0) return invalid("record number 0");
        if (type == KeyType::character) {
            e.key.resize(header.key_length, ' ');
        } else if (e.key.size() != kNumericKeyLength) {
            return invalid("numeric and date keys are 8 bytes");
        }
    }
    // Sorted as an order of positions over one buffer of the keys (equal keys by record), and
    // the pages written straight from it.
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    const std::size_t length = header.key_length;
    std::vector<char> keys;
    if (type == KeyType::character) {
        keys.resize(entries.size() * length);
        for (std::size_t i = 0; i < entries.size(); ++i)
            std::memcpy(keys.data() + i * length, entries[i].key.data(), length);
        sort_character_keys(keys.data(), length, entries, &order);
    } else {
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            int c = compare_keys(type, entries[a].key, entries[b].key);
            return c != 0 ? c < 0 : entries[a].record < entries[b].record;
        });
    }
    // The key of the entry at a position of the order.
    const auto key_at = [&](std::size_t position) -> const char* {
        const std::uint32_t i = order[position];
        return type == KeyType::character ? keys.data() + i * length : entries[i].key.data();
    };
    if (header.info.unique) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (kept > 0 && compare_keys(type, std::string_view(key_at(kept - 1), length),
                                         std::string_view(key_at(i), length)) == 0)
                continue;
            order[kept++] = order[i];
        }
        order.resize(kept);
    }

    if (Status s = file.truncate(0); !s.ok()) return s;
    PageWriter writer(file);
    const std::size_t per_page = header.keys_per_page;
    const std::size_t group = header.group_length;
    // One entry of a page, written in place (ndx_format.h).
    const auto put_entry = [&](NdxPageBytes& page, std::size_t slot, std::uint32_t child,
                               std::uint32_t record, const char* key) {
        const std::size_t at = ndx::kOffEntries + slot * group;
        put_u32(page, at + ndx::kOffEntryChild, child);
        put_u32(page, at + ndx::kOffEntryRecord, record);
        std::memcpy(page.data() + at + ndx::kOffEntryKey, key, length);
    };
    std::vector<Child> level;
    // Leaves, each full but the last; an empty index is one empty leaf.
    for (std::size_t first = 0; first < order.size() || level.empty(); first += per_page) {
        NdxPageBytes page{};
        const std::size_t end = std::min(order.size(), first + per_page);
        put_u32(page, ndx::kOffKeyCount, static_cast<std::uint32_t>(end - first));
        for (std::size_t i = first; i < end; ++i)
            put_entry(page, i - first, 0, entries[order[i]].record, key_at(i));
        level.push_back(Child{writer.next_page(), end == 0 ? 0 : end - 1});
        if (Status s = writer.add(page); !s.ok()) return s;
        if (end == order.size()) break;
    }
    // Interior levels: up to M keys and M + 1 children a page, the children shared out evenly
    // so that no page has a single child (readers skip such pages).
    while (level.size() > 1) {
        const std::size_t fan = per_page + 1;
        const std::size_t pages = (level.size() + fan - 1) / fan;
        std::vector<Child> above;
        std::size_t next = 0;
        for (std::size_t p = 0; p < pages; ++p) {
            const std::size_t count = level.size() / pages + (p < level.size() % pages ? 1 : 0);
            NdxPageBytes page{};
            put_u32(page, ndx::kOffKeyCount, static_cast<std::uint32_t>(count - 1));
            for (std::size_t i = 0; i + 1 < count; ++i) {
                const Child& c = level[next + i];
                put_entry(page, i, c.page, 0, key_at(c.highest));
            }
            put_u32(page, ndx::kOffEntries + (count - 1) * group + ndx::kOffEntryChild,
                    level[next + count - 1].page);
            above.push_back(Child{writer.next_page(), level[next + count - 1].highest});
            if (Status s = writer.add(page); !s.ok()) return s;
            next += count;
        }
        level = std::move(above);
    }
    if (Status s = writer.flush(); !s.ok()) return s;
    header.root = level.front().page;
    header.page_count = writer.next_page();
    const NdxPageBytes head = encode_ndx_header(header);
    if (Status s = file.write_at(0, head.data(), head.size()); !s.ok()) return s;
    return file.sync();
}

}  // namespace qb::engine

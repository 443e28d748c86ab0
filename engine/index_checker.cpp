/*
 * Checks an index tree by walking it depth first from the root, left to right, and collects what
 * is wrong in a report. check_index reads the header, lets a Walker descend, and then uses the
 * records the walk marked to find those that are missing. Key bounds pass down the recursion and
 * the highest key found passes back up, while the last entry met is carried from leaf to leaf. A
 * bad page ends only its own branch; a failed read ends the whole check.
 */
#include "engine/index_checker.h"

#include <optional>

#include "engine/ndx_format.h"
#include "engine/ndx_pages.h"

namespace qb::engine {
namespace {

// Owns a copy of the key, because the page it came from is gone by the time the next leaf is read.
struct LastEntry {
    std::string key;
    std::uint32_t record = 0;
};

// Keeps references to the file, header, input and report, which must outlive it. seen_ has one
// element more than there are records, so a record number indexes it directly; the count is
// widened before adding 1 so that the sum cannot wrap at 32 bits.
class Walker {
  public:
    Walker(File& file, const NdxHeader& header, const IndexCheckInput& input,
           IndexCheckReport* report)
        : file_(file),
          header_(header),
          input_(input),
          report_(*report),
          visited_(header.page_count, false),
          seen_(std::size_t{input.record_count} + 1, false) {}

    Status walk() {
        std::optional<std::string> highest;
        if (Status s = visit(header_.root, 1, nullptr, nullptr, &highest); !s.ok()) return s;
        // The depth of the first leaf met, with the root as 1; it stays 0 when no leaf could be
        // read.
        report_.levels = static_cast<std::uint32_t>(leaf_depth_);
        for (std::uint32_t p = 1; p < header_.page_count; ++p)
            if (!visited_[p]) ++report_.unreachable_pages;
        return Status::success();
    }

    bool seen(std::uint32_t record) const { return seen_[record]; }

  private:
    std::string page_name(std::uint32_t page) { return "page " + std::to_string(page) + ": "; }

    // Visits the subtree under `number`; its keys must lie in [*low, *high] (either may be
    // absent).  *highest receives the subtree's highest key, if it has any entry.
    Status visit(std::uint32_t number, int depth, const std::string_view* low,
                 const std::string_view* high, std::optional<std::string>* highest) {
        // Must come before the next test, since visited_ has just page_count elements.
        if (number == 0 || number >= header_.page_count) {
            report_.add(page_name(number) + "pointer outside the file");
            return Status::success();
        }
        if (visited_[number]) {
            report_.add(page_name(number) + "reached twice (a cycle or a shared page)");
            return Status::success();
        }
        // Marked before anything is read, so a pointer back to an ancestor is caught as a second
        // visit and a page that fails to decode is not counted as unreachable.
        visited_[number] = true;
        if (depth > kNdxMaxDepth) {
            report_.add(page_name(number) + "tree deeper than " + std::to_string(kNdxMaxDepth));
            return Status::success();
        }
        NdxPageBytes bytes{};
        std::size_t got = 0;
        Status s =
            file_.read_at(std::uint64_t{number} * kNdxPageSize, bytes.data(), bytes.size(), &got);
        if (!s.ok()) return s;
        NdxPage page;
        if (got < bytes.size()) {
            report_.add(page_name(number) + "lies past the end of the file");
            return Status::success();
        }
        if (Status d = decode_ndx_page(bytes, header_, number, &page); !d.ok()) {
            report_.add(d.message);
            return Status::success();
        }
        if (Status o = check_page_order(page, header_.info.type); !o.ok()) report_.add(o.message);
        for (std::size_t i = 0; i < page.size(); ++i) {
            const std::string_view key = page.key(i);
            // Both bounds are inclusive because equal keys may run across pages: after a separator
            // "B" the next page may go on with another "B" and a higher record.
            if (low != nullptr && compare_keys(header_.info.type, key, *low) < 0)
                report_.add(page_name(number) + "a key is below the separator before this page");
            if (high != nullptr && compare_keys(header_.info.type, key, *high) > 0)
                report_.add(page_name(number) + "a key is above the separator of this page");
        }
        if (page.leaf) return visit_leaf(page, depth, highest);
        return visit_interior(page, depth, low, high, highest);
    }

    Status visit_leaf(const NdxPage& page, int depth, std::optional<std::string>* highest) {
        ++report_.leaves;
        // Depths start at 1, so 0 means no leaf has been met yet. The first leaf sets the depth
        // for the others.
        if (leaf_depth_ == 0) leaf_depth_ = depth;
        if (depth != leaf_depth_)
            report_.add(page_name(page.number) + "leaf at depth " + std::to_string(depth) +
                        ", others at " + std::to_string(leaf_depth_));
        for (std::size_t i = 0; i < page.size(); ++i) check_entry(page.number, page.entry(i));
        // An empty leaf leaves this unset, and the parent then skips its separator test.
        if (!page.empty()) *highest = std::string(page.back().key);
        return Status::success();
    }

    // A page with n keys has n + 1 children. With keys "D" and "K" they must lie in low to "D",
    // "D" to "K", and "K" to high, the last bound coming from the caller.
    Status visit_interior(const NdxPage& page, int depth, const std::string_view* low,
                          const std::string_view* high, std::optional<std::string>* highest) {
        ++report_.interior_pages;
        if (page.empty())
            report_.add(page_name(page.number) +
                        "interior page with a single child (other readers skip it)");
        // Views of this page's keys, which live on this frame while the subtrees are visited.
        std::string_view keys[2];
        const std::string_view* below = low;
        for (std::size_t i = 0; i <= page.size(); ++i) {
            bool keyed = i < page.size();
            // Two slots take turns because below still points at the previous key while the
            // current one is stored; with a single slot both bounds would be the same key.
            std::string_view& mine = keys[i % 2];
            if (keyed) mine = page.key(i);
            const std::string_view* above = keyed ? &mine : high;
            std::optional<std::string> sub;
            if (Status s = visit(page.child(i), depth + 1, below, above, &sub); !s.ok()) return s;
            if (keyed && sub && *sub != mine)
                report_.add(page_name(page.number) + "key of entry " + std::to_string(i) +
                            " is not the highest key under page " + std::to_string(page.child(i)));
            // Later children overwrite earlier ones, so the rightmost subtree with entries
            // decides. The last child has no key here; its highest key is checked by an ancestor's
            // separator.
            if (sub) *highest = sub;
            if (keyed) below = &mine;
        }
        return Status::success();
    }

    void check_entry(std::uint32_t page, const NdxEntry& e) {
        ++report_.entries;
        if (last_) {
            int c = compare_keys(header_.info.type, last_->key, e.key);
            // Equal keys must have rising records: after ("A", 5), ("A", 6) is in order, but ("A",
            // 3) and a repeated ("A", 5) are not.
            if (c > 0 || (c == 0 && last_->record >= e.record))
                report_.add(page_name(page) + "record " + std::to_string(e.record) +
                            " is out of key order with the entry before it");
        }
        // Updated even after a fault, so that a stray entry is not held against all that follow:
        // in A, Z, B, C only B is reported.
        last_ = LastEntry{std::string(e.key), e.record};
        // Keeps the record number within seen_ for the lines below.
        if (e.record == 0 || e.record > input_.record_count) {
            report_.add(page_name(page) + "record " + std::to_string(e.record) +
                        " is beyond the record count " + std::to_string(input_.record_count));
            return;
        }
        if (seen_[e.record])
            report_.add(page_name(page) + "record " + std::to_string(e.record) +
                        " is indexed twice");
        seen_[e.record] = true;
        if (!input_.key_of) return;
        std::string key;
        if (Status s = input_.key_of(e.record, &key); !s.ok()) {
            report_.add("record " + std::to_string(e.record) + ": " + s.message);
            return;
        }
        if (compare_keys(header_.info.type, key, e.key) != 0)
            report_.add(page_name(page) + "record " + std::to_string(e.record) +
                        " is indexed under a key that is not its own");
    }

    File& file_;
    const NdxHeader& header_;
    const IndexCheckInput& input_;
    IndexCheckReport& report_;
    std::vector<bool> visited_;
    std::vector<bool> seen_;
    int leaf_depth_ = 0;
    std::optional<LastEntry> last_;
};

}  // namespace

// Counts on past the limit: 250 problems give a count of 250 and 200 messages, so ok() never
// depends on the list.
void IndexCheckReport::add(std::string problem) {
    ++problem_count;
    if (problems.size() < kMaxProblems) problems.push_back(std::move(problem));
}

// Success means the check ran through, not that the index is sound; the caller must look at
// report->ok() as well. The report is cleared first, so an early failure leaves no results of a
// previous check.
Status check_index(File& ndx, const IndexCheckInput& input, IndexCheckReport* report) {
    *report = IndexCheckReport{};
    NdxHeader header;
    if (Status s = NdxPages::read_header(ndx, &header); !s.ok()) return s;
    report->info = header.info;
    Walker walker(ndx, header, input, report);
    if (Status s = walker.walk(); !s.ok()) return s;
    // A unique index holds only the first record of each key; the others are absent by design.
    if (header.info.unique) return Status::success();
    for (std::uint32_t r = 1; r <= input.record_count; ++r)
        if (!walker.seen(r)) report->add("record " + std::to_string(r) + " is not indexed");
    return Status::success();
}

}  // namespace qb::engine

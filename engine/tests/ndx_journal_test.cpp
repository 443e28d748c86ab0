// The journal: a flush cut short at any write (as a kill does) leaves an index that the next open
// brings back to exactly the state before the flush or shows exactly the state after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/detail_codes.h"
#include "engine/ndx_format.h"
#include "engine/ndx_journal.h"
#include "engine/tests/ndx_test_support.h"

namespace qb::engine {
namespace {

using testing::Entry;

// Changes to the disks, counted across both files.  A write at the cut writes only its first
// half (a torn write) and fails, as does every change after it: the process is gone.  With
// fail_only set, the write at the cut fails and later ones succeed again (a passing fault).
struct Cut {
    long changes = 0;
    long at = -1;  // -1: never
    bool fail_only = false;
    bool fail_reads = false;
    bool dead() const { return at >= 0 && changes > at && !fail_only; }
};

class CutFile final : public File {
  public:
    CutFile(std::shared_ptr<MemoryDisk> disk, Cut* cut) : inner_(std::move(disk)), cut_(cut) {}
    Status read_at(std::uint64_t offset, void* buffer, std::size_t length,
                   std::size_t* got) override {
        if (cut_->fail_reads) return Status::error(Code::io_error, 0, "unreadable");
        return inner_.read_at(offset, buffer, length, got);
    }
    Status write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        if (Status s = change(); !s.ok()) {
            if (cut_->changes - 1 == cut_->at && !cut_->fail_only)
                inner_.write_at(offset, buffer, length / 2);
            return s;
        }
        return inner_.write_at(offset, buffer, length);
    }
    Status size(std::uint64_t* bytes) override { return inner_.size(bytes); }
    Status truncate(std::uint64_t bytes) override {
        if (Status s = change(); !s.ok()) return s;
        return inner_.truncate(bytes);
    }
    Status sync() override { return cut_->dead() ? change() : inner_.sync(); }

  private:
    Status change() {
        long n = cut_->changes++;
        bool fails = cut_->at >= 0 && (cut_->fail_only ? n == cut_->at : n >= cut_->at);
        if (!fails) return Status::success();
        return Status::error(Code::io_error, 0, "cut");
    }
    MemoryFile inner_;
    Cut* cut_;
};

struct Disks {
    std::shared_ptr<MemoryDisk> index = std::make_shared<MemoryDisk>();
    std::shared_ptr<MemoryDisk> journal = std::make_shared<MemoryDisk>();
    Disks copy() const {
        Disks d;
        *d.index = *index;
        *d.journal = *journal;
        return d;
    }
};

// A new index and its journal on `disks`, every write going through `cut`.
Status create_journalled(const Disks& disks, Cut* cut, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out) {
    return NdxFile::create(std::make_unique<CutFile>(disks.index, cut),
                           std::make_unique<CutFile>(disks.journal, cut), info, out);
}

std::unique_ptr<NdxFile> open_journalled(const Disks& disks, Cut* cut, Status* status) {
    std::unique_ptr<NdxFile> index;
    *status = NdxFile::open(std::make_unique<CutFile>(disks.index, cut),
                            std::make_unique<CutFile>(disks.journal, cut), true, &index);
    return index;
}

struct Case {
    const char* name;
    KeyType type;
    std::uint16_t key_length;
    int before;   // entries committed before the flush under test
    int inserts;  // then inserted ...
    int removes;  // ... and removed, pending until the flush
};

class JournalCut : public ::testing::TestWithParam<Case> {};

std::string key_of(const Case& c, int i) {
    if (c.type != KeyType::character) return numeric_key((i * 7919) % 1000);
    std::string key = "K" + std::to_string((i * 7919) % 100000);
    key.resize(c.key_length, ' ');
    return key;
}

// Applies the batch under test to an open index.
void apply_batch(const Case& c, NdxFile& index) {
    for (int i = 0; i < c.inserts; ++i) {
        int rec = c.before + i + 1;
        ASSERT_TRUE(index.insert(key_of(c, rec), rec).ok());
    }
    std::mt19937 rng(7);
    for (int i = 0; i < c.removes; ++i) {
        int rec = 1 + static_cast<int>(rng() % c.before);
        index.remove(key_of(c, rec), rec);  // a record drawn twice is not_found: fine
    }
}

std::vector<Entry> entries_of(const Disks& disks) {
    Cut none;
    Status s;
    auto index = open_journalled(disks, &none, &s);
    EXPECT_TRUE(s.ok()) << s.message;
    return index ? testing::walk_forward(*index) : std::vector<Entry>{};
}

TEST_P(JournalCut, EveryCutLeavesTheStateBeforeOrAfterTheChange) {
    const Case& c = GetParam();
    Disks base;
    {
        Cut none;
        std::unique_ptr<NdxFile> index;
        IndexInfo info{"KEY", c.type, c.key_length, false};
        ASSERT_TRUE(create_journalled(base, &none, info, &index).ok());
        for (int rec = 1; rec <= c.before; ++rec)
            ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
        ASSERT_TRUE(index->commit().ok());
    }
    std::vector<Entry> before = entries_of(base);
    Disks full = base.copy();
    Cut counting;
    {
        Status s;
        auto index = open_journalled(full, &counting, &s);
        ASSERT_TRUE(s.ok());
        apply_batch(c, *index);
        counting.changes = 0;
        ASSERT_TRUE(index->flush().ok());
    }
    long changes = counting.changes;
    std::vector<Entry> after = entries_of(full);
    ASSERT_NE(before, after);
    ASSERT_GE(changes, 3);  // journal written, pages written, journal cleared

    // A kill cuts a flush.  A power failure cuts a commit and then loses what was not synced:
    // everything, or (the disk wrote the index's pages back early) only the journal's part.
    enum Loss { kill, power_loss, power_loss_index_kept };
    for (Loss loss : {kill, power_loss, power_loss_index_kept}) {
        for (long at = 0; at <= changes; ++at) {
            Disks disks = base.copy();
            Cut cut;
            {
                Status s;
                auto index = open_journalled(disks, &cut, &s);
                ASSERT_TRUE(s.ok());
                apply_batch(c, *index);
                cut.changes = 0;
                cut.at = at;
                loss == kill ? index->flush() : index->commit();
            }  // the index object goes with its process
            if (loss == power_loss) disks.index->crash();
            if (loss != kill) disks.journal->crash();
            std::string where = "loss " + std::to_string(loss) + " at change " + std::to_string(at);
            std::vector<Entry> seen = entries_of(disks);
            EXPECT_TRUE(seen == before || seen == after) << where;
            if (at == changes) {
                EXPECT_EQ(seen, after) << where;
            }
            IndexCheckReport report =
                testing::check(*std::make_unique<MemoryFile>(disks.index), c.before + c.inserts);
            std::uint64_t missing = c.before + c.inserts - seen.size();
            EXPECT_EQ(report.problem_count, missing) << where << testing::problems_of(report);
            EXPECT_TRUE(disks.journal->written.empty()) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, JournalCut,
                         ::testing::Values(Case{"splits", KeyType::character, 20, 300, 200, 0},
                                           Case{"unlinks", KeyType::character, 12, 400, 0, 300},
                                           Case{"mixed", KeyType::numeric, 8, 500, 150, 200}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A write that fails once: the journal puts the file back, the changes stay pending, and the
// retry writes them.
TEST(NdxJournal, AFailedFlushIsUndoneOnDiskAndCanBeRetried) {
    const Case c{"retry", KeyType::character, 20, 100, 100, 0};
    Disks disks;
    Cut cut;
    std::unique_ptr<NdxFile> index;
    ASSERT_TRUE(create_journalled(disks, &cut, {"KEY", c.type, c.key_length, false}, &index).ok());
    for (int rec = 1; rec <= c.before; ++rec) ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
    ASSERT_TRUE(index->commit().ok());
    std::vector<std::uint8_t> committed = disks.index->written;
    apply_batch(c, *index);
    cut.changes = 0;
    cut.at = 2;  // after the journal, inside the page writes
    cut.fail_only = true;
    EXPECT_EQ(index->flush().code, Code::io_error);
    EXPECT_EQ(disks.index->written, committed);
    EXPECT_TRUE(index->pending());
    ASSERT_TRUE(index->commit().ok());
    EXPECT_FALSE(index->pending());
    index.reset();
    EXPECT_EQ(entries_of(disks).size(), static_cast<std::size_t>(c.before + c.inserts));
}

// Changes that fail part-way (here: a page they need cannot be read) leave every page as before
// them, and the changes pending from earlier operations are kept and flushed intact.
TEST(NdxJournal, AFailedChangeKeepsTheChangesPendingBeforeIt) {
    const Case c{"undo", KeyType::character, 12, 2000, 0, 0};
    Disks disks;
    Cut cut;
    std::set<Entry> model;
    {
        std::unique_ptr<NdxFile> index;
        ASSERT_TRUE(
            create_journalled(disks, &cut, {"KEY", c.type, c.key_length, false}, &index).ok());
        for (int rec = 1; rec <= c.before; ++rec) {
            ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
            model.insert({key_of(c, rec), rec});
        }
    }
    Status s;
    auto index = open_journalled(disks, &cut, &s);  // nothing cached
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(index->insert(key_of(c, 5000), 5000).ok());
    model.insert({key_of(c, 5000), 5000});
    // In key order, each entry's own path cached first: the removals that empty a leaf and
    // leave its parent with one child then fail when they reach for an uncached neighbour.
    int failed = 0;
    for (const Entry& e : std::vector<Entry>(model.begin(), model.end())) {
        ASSERT_TRUE(index->locate(e.first, e.second).ok());
        cut.fail_reads = true;
        Status removed = index->remove(e.first, e.second);
        cut.fail_reads = false;
        if (removed.ok()) model.erase(e);
        failed += !removed.ok();
    }
    ASSERT_GT(failed, 0);
    ASSERT_TRUE(index->commit().ok());
    index.reset();
    std::vector<Entry> want(model.begin(), model.end());
    EXPECT_EQ(entries_of(disks), want);
    IndexCheckReport report = testing::check(*std::make_unique<MemoryFile>(disks.index), 5000);
    EXPECT_EQ(report.problem_count, 5000 - want.size()) << testing::problems_of(report);
}

// Read-only, an unfinished flush cannot be undone: the open says so instead of showing a torn
// tree.  Writable, the same files open rolled back.
TEST(NdxJournal, AHotJournalIsRefusedReadOnlyAndRolledBackWritable) {
    const Case c{"hot", KeyType::character, 20, 100, 100, 0};
    Disks disks;
    Cut cut;
    {
        std::unique_ptr<NdxFile> index;
        ASSERT_TRUE(
            create_journalled(disks, &cut, {"KEY", c.type, c.key_length, false}, &index).ok());
        for (int rec = 1; rec <= c.before; ++rec)
            ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
        ASSERT_TRUE(index->commit().ok());
        apply_batch(c, *index);
        cut.changes = 0;
        cut.at = 3;
        index->flush();
    }
    ASSERT_FALSE(disks.journal->written.empty());
    std::unique_ptr<NdxFile> read_only;
    Status s = NdxFile::open(std::make_unique<MemoryFile>(disks.index),
                             std::make_unique<MemoryFile>(disks.journal), false, &read_only);
    EXPECT_EQ(s.code, Code::corrupt);
    EXPECT_EQ(s.detail, kDetailIndexUnfinished);
    EXPECT_EQ(entries_of(disks).size(), static_cast<std::size_t>(c.before));
}

// Journals that must not be applied: a torn header (nothing of it reached the index: emptied),
// one from a longer file put in this one's place, one claiming an absurd length, one of an
// older version that cannot be checked (stale: the journal and the index are left as they are).
TEST(NdxJournal, ForeignOrTornJournalsAreNeverApplied) {
    Disks disks;
    Cut none;
    {
        std::unique_ptr<NdxFile> index;
        ASSERT_TRUE(
            create_journalled(disks, &none, {"KEY", KeyType::character, 8, false}, &index).ok());
        for (std::uint32_t rec = 1; rec <= 50; ++rec)
            ASSERT_TRUE(index->insert("K" + std::to_string(rec), rec).ok());
    }
    const std::vector<std::uint8_t> index_bytes = disks.index->written;
    NdxPageBytes zero_page{};
    auto journal_of = [&](std::uint64_t length) {
        NdxJournalImage image(length, length);
        image.add(1, zero_page, zero_page);
        return image.bytes();
    };
    std::vector<std::uint8_t> torn = journal_of(index_bytes.size());
    torn[10] ^= 1;
    std::vector<std::uint8_t> older = journal_of(index_bytes.size());
    older[ndj::kOffVersion] = 0x01;
    const struct {
        const char* name;
        std::vector<std::uint8_t> journal;
        NdxJournalState state;
    } cases[] = {
        {"torn header", torn, NdxJournalState::clean},
        {"longer original", journal_of(index_bytes.size() + kNdxPageSize), NdxJournalState::stale},
        {"absurd length", journal_of(~std::uint64_t{0}), NdxJournalState::stale},
        {"older version", older, NdxJournalState::stale},
    };
    for (const auto& c : cases) {
        disks.index->written = index_bytes;
        disks.journal->written = c.journal;
        NdxJournalState state = NdxJournalState::unfinished;
        MemoryFile index(disks.index), side(disks.journal);
        ASSERT_TRUE(roll_back_ndx_journal(index, side, &state).ok());
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_EQ(disks.index->written, index_bytes) << c.name;
        if (c.state == NdxJournalState::clean) {
            EXPECT_TRUE(disks.journal->written.empty()) << c.name;
        } else {
            EXPECT_EQ(disks.journal->written, c.journal) << c.name;
        }
    }
}

// A kill leaves a hot journal; then the index changes under it before the next open.  Whatever
// changed it, the journal is not applied: the index keeps its bytes, the journal is left for its
// caller to set aside, and the index opens.  Untouched, the same journal rolls back.
TEST(NdxJournal, AJournalIsAppliedOnlyToTheIndexItWasWrittenAgainst) {
    const Case c{"stale", KeyType::character, 20, 300, 200, 0};
    Disks base;
    Cut none;
    std::vector<std::uint8_t> backup;
    {
        std::unique_ptr<NdxFile> index;
        ASSERT_TRUE(
            create_journalled(base, &none, {"KEY", c.type, c.key_length, false}, &index).ok());
        for (int rec = 1; rec <= c.before / 2; ++rec)
            ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
        ASSERT_TRUE(index->commit().ok());
        backup = base.index->written;
        for (int rec = c.before / 2 + 1; rec <= c.before; ++rec)
            ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
        ASSERT_TRUE(index->commit().ok());
    }
    std::vector<Entry> before = entries_of(base);
    Disks hot = base.copy();
    {
        Cut cut;
        Status s;
        auto index = open_journalled(hot, &cut, &s);
        ASSERT_TRUE(s.ok());
        apply_batch(c, *index);
        cut.changes = 0;
        cut.at = 2;  // the journal and one run of pages are written
        index->flush();
    }
    ASSERT_FALSE(hot.journal->written.empty());

    Disks rebuilt;  // another tool made the index anew, with other entries
    {
        std::unique_ptr<NdxFile> index;
        ASSERT_TRUE(
            create_journalled(rebuilt, &none, {"KEY", c.type, c.key_length, false}, &index).ok());
        for (int rec = 1; rec <= 1000; ++rec) ASSERT_TRUE(index->insert(key_of(c, rec), rec).ok());
    }
    std::vector<std::uint8_t> two_pages_changed = hot.index->written;
    two_pages_changed[kNdxPageSize + 200] ^= 0x55;  // a change spanning parts of page 1
    two_pages_changed[kNdxPageSize + 300] ^= 0x55;
    two_pages_changed[200] ^= 0x55;  // and of the header page
    two_pages_changed[300] ^= 0x55;
    const struct {
        const char* name;
        std::vector<std::uint8_t> index;
    } cases[] = {
        {"rebuilt by another tool", rebuilt.index->written},
        {"restored from an older backup", backup},
        {"pages changed in place", two_pages_changed},
    };
    for (const auto& k : cases) {
        Disks disks = hot.copy();
        disks.index->written = k.index;
        std::unique_ptr<NdxFile> index;
        Status s = NdxFile::open(std::make_unique<MemoryFile>(disks.index),
                                 std::make_unique<MemoryFile>(disks.journal), true, &index);
        ASSERT_TRUE(s.ok()) << k.name << ": " << s.message;
        ASSERT_NE(index, nullptr);
        EXPECT_TRUE(index->stale_journal()) << k.name;
        index.reset();
        EXPECT_EQ(disks.index->written, k.index) << k.name;
        EXPECT_EQ(disks.journal->written, hot.journal->written) << k.name;
    }
    Disks untouched = hot.copy();
    EXPECT_EQ(entries_of(untouched), before);
    EXPECT_TRUE(untouched.journal->written.empty());
}

TEST(NdxJournal, JournalNamesFollowTheIndexName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/d/CUSTOMER.NDX", "/d/CUSTOMER.NDJ"},
        {"/d/by.name.ndx", "/d/by.name.ndj"},
        {"/d.x/BYZIP", "/d.x/BYZIP.NDJ"},
        {"BYZIP.", "BYZIP.NDJ"},
    };
    for (const auto& [index, journal] : cases) EXPECT_EQ(ndx_journal_path(index), journal);
}

}  // namespace
}  // namespace qb::engine

// Random sequences of file manager operations with random arguments over a small data file and
// two indexes (a character and a numeric key), checked against a model: every status must be
// the one the model predicts, every record read back must be the one written, and the indexes
// must hold exactly the model's entries in its order, both while open and after a shutdown and
// reopening from the files (the journal included).  Bounded: at most kMaxOps operations, at most
// kMaxRecords records.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/file_manager.h"
#include "engine/index_checker.h"
#include "engine/ndx_format.h"
#include "engine/ndx_open.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

constexpr std::size_t kMaxOps = 400;
constexpr std::uint32_t kMaxRecords = 300;
constexpr std::size_t kImage = 12;  // NAME C(8), N N(4,0)
const char* const kIndexNames[2] = {"FNAME.NDX", "FN.NDX"};

// Calls with side effects stand inside must(), so it has to stay a function that evaluates its
// argument in every build, not an assert that NDEBUG removes.
void must(bool condition) {
    if (!condition) __builtin_trap();
}

// Hands out the input byte by byte. Once it is used up byte() gives 0, so an operation begun on
// the last byte still completes, with zeros for its missing arguments.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
};

using Entry = std::pair<std::string, std::uint32_t>;
// Sorts by compare_keys and not by the string's bytes, as numeric keys need; equal keys go by
// record number, so ("A", 2) stands before ("A", 10). seek() reads the key type back out of this
// object.
struct Order {
    KeyType type;
    bool operator()(const Entry& a, const Entry& b) const {
        int c = compare_keys(type, a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    }
};
using Model = std::set<Entry, Order>;

// Drives one FileManager and its model side by side: start() once, step() any number of times,
// then finish(). Each operation works out the expected status from the model first and changes the
// model only when the operation should succeed. Index entries are drawn independently of the
// records, so images_ and models_ never have to agree.
class Run {
  public:
    explicit Run(const testing::TempDir& dir) : dir_(dir) {}

    // The directory is shared by all runs in the process, so each run creates its three files anew
    // under the same names. Both key buffers are 8 bytes, the key length given to create_ndx for
    // either index.
    void start() {
        must(testing::create_dbf(dir_.file("F.DBF"), {{"NAME", 'C', 8, 0}, {"N", 'N', 4, 0}}));
        must(testing::create_ndx(dir_.file(kIndexNames[0]), KeyType::character, 8, "NAME"));
        must(testing::create_ndx(dir_.file(kIndexNames[1]), KeyType::numeric, 8, "N"));
        record_ = far_.allocate(kImage);
        keys_[0] = far_.allocate(8);
        keys_[1] = far_.allocate(8);
        must(fm_->open_data(0, dir_.file("F.DBF")) == kFmOk);
        must(fm_->set_record_buffer(0, record_) == kFmOk);
        for (int slot = 0; slot < 2; ++slot) open_index(slot);
    }

    // One byte picks the operation by its remainder: 25 % 12 is 1, a change. Remainder 11 falls to
    // default, so a new case needs the divisor raised too.
    void step(Input& in) {
        switch (in.byte() % 12) {
            case 0:
                return append(in);
            case 1:
                return change(in);
            case 2:
                return read(in);
            case 3:
                return flag(in);
            case 4:
                return insert(in);
            case 5:
                return remove(in);
            case 6:
                return seek(in);
            case 7:
                return wander(in);
            case 8:
                return commit(in);
            case 9:
                return reopen_index(in);
            case 10:
                return exec_next_program();
            default:
                return locate(in);
        }
    }

    // The first pass compares through the open manager; the second reads the files without it, so
    // the shutdown has to come in between.
    void finish() {
        for (int slot = 0; slot < 2; ++slot) must(walk(slot) == ordered(slot));
        fm_->shutdown();
        for (int slot = 0; slot < 2; ++slot) check_on_disk(slot);
    }

  private:
    // Shared by start() and reopen_index(), so a slot reopened in the middle of a run is given its
    // key buffer again.
    void open_index(int slot) {
        must(fm_->open_index(slot, dir_.file(kIndexNames[slot])) == kFmOk);
        must(fm_->set_key_buffer(slot, keys_[slot]) == kFmOk);
    }
    std::uint32_t pick_record(Input& in) {  // 0 .. count + 1: the edges too
        return in.byte() % (images_.size() + 2);
    }
    // Keys come from a small set so that duplicates and hits are frequent. Numeric ones are the
    // whole numbers -4 to 11. Character ones fill the last 0 to 8 places and keep spaces before
    // them: a length of 3 sets places 5, 6 and 7.
    std::string key(Input& in, int slot) {
        if (slot == 1) return numeric_key(static_cast<double>(in.byte() % 16) - 4.0);
        std::string k(8, ' ');
        for (int i = in.byte() % 9; i > 0; --i) k[8 - i] = "AB z"[in.byte() % 4];
        return k;
    }
    // Characters run from space (32) to underscore (95), so the N field mostly holds text that is
    // no number; records are compared as plain bytes and never parsed here.
    std::string image(Input& in) {
        std::string text(kImage, ' ');
        for (char& c : text) c = static_cast<char>(' ' + in.byte() % 64);
        return text;
    }

    void append(Input& in) {
        if (images_.size() >= kMaxRecords) return;
        std::string text = image(in);
        far_.put(record_, text);
        std::uint16_t rec = 0;
        // Record numbers start at 1 and have no gaps: the first append must return 1, and images_
        // has not grown yet when this is checked.
        must(fm_->append_record(0, &rec) == kFmOk && rec == images_.size() + 1);
        images_.push_back(text);
        deleted_.push_back(false);
    }
    void change(Input& in) {
        std::uint32_t rec = pick_record(in);
        std::string text = image(in);
        far_.put(record_, text);
        bool inside = rec >= 1 && rec <= images_.size();
        // The comparison works both ways: a record inside must be written, and record 0 or one
        // past the end must be refused, leaving the model as it was.
        must((fm_->write_record(0, static_cast<std::uint16_t>(rec)) == kFmOk) == inside);
        if (inside) images_[rec - 1] = text;
    }
    void read(Input& in) {
        std::uint32_t rec = pick_record(in);
        std::uint16_t deleted = 0;
        std::uint16_t status = fm_->read_record(0, static_cast<std::uint16_t>(rec), &deleted);
        bool inside = rec >= 1 && rec <= images_.size();
        must((status == kFmOk) == inside);
        if (inside) {
            must(far_.text(record_, kImage) == images_[rec - 1]);
            must((deleted != 0) == deleted_[rec - 1]);
        }
    }
    void flag(Input& in) {
        std::uint32_t rec = pick_record(in);
        bool set = in.byte() & 1;
        auto r = static_cast<std::uint16_t>(rec);
        // Only the record number decides the expected status, so deleting a deleted record or
        // restoring a live one must succeed too.
        std::uint16_t status = set ? fm_->delete_record(0, r) : fm_->undelete_record(0, r);
        bool inside = rec >= 1 && rec <= images_.size();
        must((status == kFmOk) == inside);
        if (inside) deleted_[rec - 1] = set;
    }
    void insert(Input& in) {
        int slot = in.byte() & 1;
        std::string k = key(in, slot);
        std::uint16_t rec = in.word() % 400;
        far_.put(keys_[slot], k);
        std::uint16_t status = fm_->index_insert(slot, rec);
        // An entry is the pair of key and record. With ("A", 5) present, a second ("A", 5) must be
        // refused while ("A", 6) and ("B", 5) are accepted; record 0 is refused under any key.
        bool fresh = rec != 0 && models_[slot].count({k, rec}) == 0;
        must((status == kFmOk) == fresh);
        if (fresh) models_[slot].insert({k, rec});
    }
    void remove(Input& in) {
        int slot = in.byte() & 1;
        Model& model = models_[slot];
        std::string k = key(in, slot);
        std::uint16_t rec = in.word() % 400;
        if (!model.empty() && (in.byte() & 1)) {  // mostly an entry that is there
            auto it = model.begin();
            std::advance(it, in.byte() % model.size());
            k = it->first;
            rec = static_cast<std::uint16_t>(it->second);
        }
        // Goes into the buffer only now, because the choice above may have replaced the drawn key
        // with one from the model.
        far_.put(keys_[slot], k);
        std::uint16_t status = fm_->index_remove(slot, rec);
        bool present = rec != 0 && model.count({k, rec}) == 1;
        must((status == kFmOk) == present);
        if (present) model.erase({k, rec});
    }
    void seek(Input& in) {
        int slot = in.byte() & 1;
        std::string k = key(in, slot);
        far_.put(keys_[slot], k);
        std::uint16_t rec = 0;
        std::uint16_t status = fm_->index_seek(slot, &rec);
        // No entry has record 0, so this finds the first entry whose key is not below k. With
        // ("A", 3), ("A", 7) and ("B", 2), seeking "A" must give record 3 with kFmOk, a key
        // between the two gives record 2 with kFmNextGreater, and one above "B" gives kFmAtEnd.
        auto it = models_[slot].lower_bound({k, 0});
        if (it == models_[slot].end()) return must(status == kFmAtEnd);
        bool exact = compare_keys(models_[slot].key_comp().type, it->first, k) == 0;
        must(status == (exact ? kFmOk : kFmNextGreater) && rec == it->second);
    }
    // Moves the cursor up to seven steps, over either end if it comes to that. The model keeps no
    // cursor, so only the kind of status is checked, not the record.
    void wander(Input& in) {
        int slot = in.byte() & 1;
        std::uint16_t rec = 0;
        for (int i = in.byte() % 8; i > 0; --i) {
            std::uint16_t status =
                (in.byte() & 1) ? fm_->index_next(slot, &rec) : fm_->index_prev(slot, &rec);
            must(status == kFmOk || status == kFmAtEnd || status == kFmAtStart);
        }
    }
    void locate(Input& in) {
        int slot = in.byte() & 1;
        std::string k = key(in, slot);
        std::uint16_t rec = in.word() % 400;
        far_.put(keys_[slot], k);
        std::uint16_t status = fm_->index_locate(slot, rec);
        // Unlike seek(), a near miss is no success: key and record must both match.
        must((status == kFmOk) == (rec != 0 && models_[slot].count({k, rec}) == 1));
    }
    void commit(Input& in) {
        int which = in.byte() % 3;
        must((which == 2 ? fm_->commit_data(0) : fm_->commit_index(which)) == kFmOk);
    }
    void reopen_index(Input& in) {
        int slot = in.byte() & 1;
        must(fm_->close_index(slot) == kFmOk);
        open_index(slot);
    }
    // The new manager is built from the resident area while the old one still exists, as the
    // assignment destroys the old one last; the handover must therefore be prepared first. Files
    // and buffers are not set again, so later operations fail unless the new manager takes them
    // over from that area.
    void exec_next_program() {
        fm_->prepare_handover();
        fm_ = std::make_unique<FileManager>(resident_->span(), far_);
    }

    std::vector<std::uint32_t> ordered(int slot) const {
        std::vector<std::uint32_t> out;
        for (const Entry& e : models_[slot]) out.push_back(e.second);
        return out;
    }
    // index_first() must succeed on an empty index too, and the first index_next() must yield the
    // first entry, or the list would miss it. An error midway ends the loop like the end does and
    // shows up as a list that is too short.
    std::vector<std::uint32_t> walk(int slot) {
        std::vector<std::uint32_t> out;
        std::uint16_t rec = 0;
        must(fm_->index_first(slot) == kFmOk);
        while (fm_->index_next(slot, &rec) == kFmOk) out.push_back(rec);
        return out;
    }
    void check_on_disk(int slot) {
        std::unique_ptr<NdxFile> index;
        must(open_index_path(dir_.file(kIndexNames[slot]), true, &index).ok());
        std::vector<std::uint32_t> seen;
        std::uint32_t rec = 0;
        index->first();
        while (index->next(&rec).ok()) seen.push_back(rec);
        must(seen == ordered(slot));
        IndexCheckReport report;
        must(check_index(index->file(), {400, nullptr}, &report).ok());  // records drawn < 400
        // Only the entry count is compared, not report.ok(): the model allows a record under
        // several keys and leaves records out, and the checker counts both as problems.
        must(report.entries == models_[slot].size());
        std::unique_ptr<File> file;
        std::unique_ptr<DbfFile> dbf;
        must(open_posix_file(dir_.file("F.DBF"), false, false, &file).ok());
        must(DbfFile::open(std::move(file), false, &dbf).ok());
        must(dbf->record_count() == images_.size());
    }

    const testing::TempDir& dir_;
    testing::MapFarMemory far_;
    std::unique_ptr<testing::ResidentArea> resident_ = std::make_unique<testing::ResidentArea>();
    // Built from resident_ and far_, so it must be declared after them; it is then also destroyed
    // before them.
    std::unique_ptr<FileManager> fm_ = std::make_unique<FileManager>(resident_->span(), far_);
    std::uint16_t record_ = 0;
    std::uint16_t keys_[2] = {};
    // Element i belongs to record i + 1, here and in deleted_; the two grow together in append().
    std::vector<std::string> images_;
    std::vector<bool> deleted_;
    Model models_[2] = {Model(Order{KeyType::character}), Model(Order{KeyType::numeric})};
};

}  // namespace
}  // namespace qb::engine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::engine;
    // Static, so the directory is made once and serves every run. On Linux /dev/shm is held in
    // memory, which spares the disk.
    static qb::engine::testing::TempDir dir(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    Input in{data, size};
    Run run(dir);
    run.start();
    // Stops at the limit or when the input is used up. Empty input still runs start() and
    // finish(), which checks empty indexes.
    for (std::size_t op = 0; op < kMaxOps && in.size > 0; ++op) run.step(in);
    run.finish();
    return 0;
}

// Kill a writer at random moments: the files must open, the record count must match the records,
// every index entry must point to an existing record with that record's key, and everything the
// writer had committed before the kill must be there.
//
// The writer (a forked child) appends records and changes existing ones through the file manager,
// keeping two indexes (a character and a numeric key) and committing after every step.  It notes
// its progress in a side file with single writes (which a kill cannot tear):
//   data      records appended and committed to the data file
//   indexed   records whose index entries are committed
//   changing  the record being changed (0 = none); its entries may be missing after a kill
// A new writer first repairs what a kill left undone (index entries of the last appends and of
// the record being changed), as a program would after a crash.
//
// QB_CRASH_ROUNDS sets the number of kills (300 unless set); the test prints what it saw.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/file_manager.h"
#include "engine/index_checker.h"
#include "engine/ndx_journal.h"
#include "engine/ndx_open.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

constexpr std::size_t kImage = 22;  // NAME C(12), AMOUNT N(10,2)
constexpr std::uint32_t kMaxRecords = 20000;

struct Progress {
    std::uint32_t data = 0;
    std::uint32_t indexed = 0;
    std::uint32_t changing = 0;
};

std::string image_of(std::uint32_t rec, std::uint32_t version) {
    char text[kImage + 1];
    double amount = ((rec * 31 + version * 7) % 100000) / 100.0;
    std::snprintf(text, sizeof text, "R%06uV%04u%10.2f", rec, version % 10000, amount);
    return text;
}

std::string name_key(const std::string& image) {
    return image.substr(0, 12);
}
std::string amount_key(const std::string& image) {
    return numeric_key(std::strtod(image.substr(12, 10).c_str(), nullptr));
}

class Writer {
  public:
    Writer(const testing::TempDir& dir, unsigned seed) : dir_(dir), random_(seed) {}

    [[noreturn]] void run() {
        open_files();
        repair();
        for (;;) {
            if (random_() % 4 == 0 && count() > 0) {
                change(1 + random_() % count());
            } else if (count() < kMaxRecords) {
                append();
            }
        }
    }

  private:
    void must(std::uint16_t status) {
        if (status != kFmOk && status != kFmNoEntry) _exit(10 + status);
    }
    std::uint16_t count() {
        std::uint16_t n = 0;
        must(fm_.record_count(0, &n));
        return n;
    }
    void open_files() {
        must(fm_.open_data(0, dir_.file("CRASH.DBF")));
        must(fm_.open_index(0, dir_.file("CNAME.NDX")));
        must(fm_.open_index(1, dir_.file("CAMOUNT.NDX")));
        record_ = far_.allocate(kImage);
        name_ = far_.allocate(12);
        amount_ = far_.allocate(8);
        must(fm_.set_record_buffer(0, record_));
        must(fm_.set_key_buffer(0, name_));
        must(fm_.set_key_buffer(1, amount_));
        progress_file_ = std::fopen(dir_.file("PROGRESS").c_str(), "r+b");
        if (!progress_file_ || std::fread(&progress_, sizeof progress_, 1, progress_file_) != 1) {
            _exit(3);
        }
    }
    void note() {
        // One pwrite: a kill leaves the old or the new progress, nothing in between.
        const std::uint32_t words[3] = {progress_.data, progress_.indexed, progress_.changing};
        if (pwrite(fileno(progress_file_), words, sizeof words, 0) != sizeof words) _exit(4);
    }
    std::string read(std::uint32_t rec) {
        std::uint16_t deleted = 0;
        must(fm_.read_record(0, static_cast<std::uint16_t>(rec), &deleted));
        return far_.text(record_, kImage);
    }
    void keys(const std::string& image, bool insert, std::uint32_t rec) {
        far_.put(name_, name_key(image));
        far_.put(amount_, amount_key(image));
        auto r = static_cast<std::uint16_t>(rec);
        for (int slot = 0; slot < 2; ++slot) {
            if (insert) {
                if (fm_.index_locate(slot, r) != kFmOk) must(fm_.index_insert(slot, r));
                must(fm_.commit_index(slot));
            } else {
                must(fm_.index_remove(slot, r));
            }
        }
    }
    void repair() {
        for (std::uint32_t rec = progress_.indexed + 1; rec <= count(); ++rec) {
            keys(read(rec), true, rec);
        }
        if (progress_.changing != 0) keys(read(progress_.changing), true, progress_.changing);
        progress_.data = progress_.indexed = count();
        progress_.changing = 0;
        note();
    }
    void append() {
        std::uint32_t rec = count() + 1u;
        far_.put(record_, image_of(rec, 0));
        std::uint16_t got = 0;
        must(fm_.append_record(0, &got));
        must(fm_.commit_data(0));
        progress_.data = got;
        note();
        keys(image_of(rec, 0), true, rec);
        progress_.indexed = got;
        note();
    }
    void change(std::uint32_t rec) {
        std::string old_image = read(rec);
        std::uint32_t version = std::strtoul(old_image.substr(8, 4).c_str(), nullptr, 10) + 1;
        progress_.changing = rec;
        note();
        keys(old_image, false, rec);
        far_.put(record_, image_of(rec, version));
        must(fm_.write_record(0, static_cast<std::uint16_t>(rec)));
        must(fm_.commit_data(0));
        keys(image_of(rec, version), true, rec);
        progress_.changing = 0;
        note();
    }

    const testing::TempDir& dir_;
    std::mt19937 random_;
    testing::MapFarMemory far_;
    std::unique_ptr<testing::ResidentArea> resident_ = std::make_unique<testing::ResidentArea>();
    FileManager fm_{resident_->span(), far_};
    std::uint16_t record_ = 0, name_ = 0, amount_ = 0;
    FILE* progress_file_ = nullptr;
    Progress progress_;
};

Progress read_progress(const testing::TempDir& dir) {
    Progress progress;
    FILE* file = std::fopen(dir.file("PROGRESS").c_str(), "rb");
    EXPECT_NE(file, nullptr);
    if (file) {
        EXPECT_EQ(std::fread(&progress, sizeof progress, 1, file), 1u);
        std::fclose(file);
    }
    return progress;
}

// The only problem the protocol allows: entries not yet inserted for the last appends and for
// the record being changed.  Anything else (an entry beyond the records or under a wrong key, a
// damaged tree) fails the test.
bool allowed_problem(const std::string& problem, const Progress& progress) {
    unsigned rec = 0;
    bool unindexed = problem.find("is not indexed") != std::string::npos &&
                     std::sscanf(problem.c_str(), "record %u", &rec) == 1;
    return unindexed && (rec > progress.indexed || rec == progress.changing);
}

// What the rounds found, for the closing line.
struct Tally {
    int unopened = 0;        // files that failed to open
    std::uint64_t lost = 0;  // committed records missing
    int rolled_back = 0;     // indexes a kill left with a hot journal, rolled back
};

// Checks the files a killed writer left; returns the record count.  Each index is opened the
// way the next writer opens it (rolling back an unfinished flush), then checked from its bytes.
std::uint32_t check_files(const testing::TempDir& dir, int round, Tally* tally) {
    Progress progress = read_progress(dir);
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> dbf;
    EXPECT_TRUE(open_posix_file(dir.file("CRASH.DBF"), false, false, &file).ok());
    Status opened = DbfFile::open(std::move(file), false, &dbf);
    EXPECT_TRUE(opened.ok()) << "round " << round << ": " << opened.message;
    if (!opened.ok()) {
        ++tally->unopened;
        return 0;
    }
    std::uint32_t count = dbf->record_count();
    EXPECT_GE(count, progress.data) << "round " << round << ": a committed record is missing";
    if (count < progress.data) tally->lost += progress.data - count;
    std::vector<std::string> images(count + 1);
    for (std::uint32_t rec = 1; rec <= count; ++rec) {
        std::vector<std::uint8_t> image(kImage);
        bool deleted = false;
        EXPECT_TRUE(dbf->read_record(rec, image, &deleted).ok());
        images[rec].assign(image.begin(), image.end());
        char expected[8];
        std::snprintf(expected, sizeof expected, "R%06u", rec);
        EXPECT_EQ(images[rec].substr(0, 7), expected) << "round " << round;
    }
    for (int slot = 0; slot < 2; ++slot) {
        const char* name = slot == 0 ? "CNAME.NDX" : "CAMOUNT.NDX";
        std::unique_ptr<NdxFile> index;
        std::error_code error;
        std::string journal = ndx_journal_path(dir.file(name));
        if (std::filesystem::exists(journal, error) &&
            std::filesystem::file_size(journal, error) > 0)
            ++tally->rolled_back;
        std::uint16_t warning = 0;
        Status ndx_open = open_index_path(dir.file(name), true, &index, &warning);
        EXPECT_EQ(warning, 0) << "round " << round << " " << name
                              << ": the journal was not its own";
        EXPECT_TRUE(ndx_open.ok()) << "round " << round << " " << name << ": " << ndx_open.message;
        if (!ndx_open.ok()) {
            ++tally->unopened;
            continue;
        }
        IndexCheckInput input;
        input.record_count = count;
        input.key_of = [&](std::uint32_t rec, std::string* key) {
            *key = slot == 0 ? name_key(images[rec]) : amount_key(images[rec]);
            return Status::success();
        };
        IndexCheckReport report;
        Status checked = check_index(index->file(), input, &report);
        EXPECT_TRUE(checked.ok()) << "round " << round << " " << name << ": " << checked.message;
        for (const std::string& problem : report.problems) {
            EXPECT_TRUE(allowed_problem(problem, progress))
                << "round " << round << " " << name << ": " << problem;
        }
    }
    return count;
}

TEST(FileManagerCrash, KilledWritersLeaveFilesThatOpenAndAgree) {
    // Memory-backed when the system has it: the writer syncs after every step.
    testing::TempDir dir(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    ASSERT_TRUE(
        testing::create_dbf(dir.file("CRASH.DBF"), {{"NAME", 'C', 12, 0}, {"AMOUNT", 'N', 10, 2}}));
    ASSERT_TRUE(testing::create_ndx(dir.file("CNAME.NDX"), KeyType::character, 12, "NAME"));
    ASSERT_TRUE(testing::create_ndx(dir.file("CAMOUNT.NDX"), KeyType::numeric, 8, "AMOUNT"));
    Progress start;
    FILE* progress = std::fopen(dir.file("PROGRESS").c_str(), "wb");
    ASSERT_NE(progress, nullptr);
    std::fwrite(&start, sizeof start, 1, progress);
    std::fclose(progress);

    std::mt19937 random(20261222);
    const char* asked = std::getenv("QB_CRASH_ROUNDS");
    const int rounds = asked ? std::max(1, std::atoi(asked)) : 300;
    std::uint32_t count = 0;
    Tally tally;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) Writer(dir, random()).run();
        usleep(500 + random() % 3000);  // past the writer's start-up, even under sanitizers
        kill(child, SIGKILL);
        int how = 0;
        waitpid(child, &how, 0);
        ASSERT_TRUE(WIFSIGNALED(how)) << "the writer stopped by itself: exit " << WEXITSTATUS(how);
        count = check_files(dir, round, &tally);
    }
    EXPECT_GT(count, static_cast<std::uint32_t>(rounds))
        << "the writer made too little progress for a meaningful test";
    std::printf(
        "%d kills: %d files failed to open, %llu committed records lost, %d hot journals "
        "rolled back, %u records at the end\n",
        rounds, tally.unopened, static_cast<unsigned long long>(tally.lost), tally.rolled_back,
        count);
}

}  // namespace
}  // namespace qb::engine

// The index journal as the file manager keeps it beside each index: made only when a change
// needs it, never written through a name that is not its own, never applied to an index it was
// not written against; and the file manager's writes failing one at a time under every operation.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/detail_codes.h"
#include "engine/faulty_file_system.h"
#include "engine/file_manager.h"
#include "engine/index_checker.h"
#include "engine/ndx_journal.h"
#include "engine/ndx_open.h"
#include "engine/tests/fm_session.h"

namespace qb::engine {
namespace {

namespace fs = std::filesystem;
using testing::FmSession;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Entries of NAME.NDX as another reader sees it, straight from the file.
std::uint64_t entries_on_disk(const FmSession& s, std::uint32_t records) {
    std::unique_ptr<File> file;
    EXPECT_TRUE(open_posix_file(s.dir.file("NAME.NDX"), false, false, &file).ok());
    IndexCheckReport report;
    EXPECT_TRUE(check_index(*file, {records, nullptr}, &report).ok());
    EXPECT_TRUE(report.ok()) << report.problems.front();
    return report.entries;
}

// Enough entries that the commit splits pages and rewrites the header: a flush that needs the
// journal.
void insert_many(FmSession& s, int count) {
    for (int i = 0; i < count; ++i) {
        std::string name = "N" + std::to_string(1000 + i);
        ASSERT_EQ(s.insert(name, s.append(name, 1)), kFmOk);
    }
    ASSERT_EQ(s.fm->commit_data(0), kFmOk);
    ASSERT_EQ(s.fm->commit_index(0), kFmOk);
}

std::vector<std::string> journal_names(const FmSession& s) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(s.dir.path)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("NAME.NJ", 0) == 0 || name.rfind("NAME.ND", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileManagerJournal, ViewingAnIndexNeverMakesAJournal) {
    FmSession s;
    s.open_people();
    s.open_name_index();
    insert_many(s, 40);
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    ASSERT_EQ(journal_names(s), std::vector<std::string>{"NAME.NDX"});

    ASSERT_EQ(s.open_name_index_only(), kFmOk);
    EXPECT_EQ(journal_names(s), std::vector<std::string>{"NAME.NDX"}) << "after the open";
    std::uint16_t deleted = 0, rec = 0;
    int read = 0;
    while (s.fm->read_next_by_index(0, 0, &deleted) == kFmOk) ++read;
    EXPECT_EQ(read, 40);
    s.load_key("N1020");
    EXPECT_EQ(s.fm->index_seek(0, &rec), kFmOk);
    s.exec_next_program();
    EXPECT_EQ(s.fm->index_prev(0, &rec), kFmOk);
    EXPECT_EQ(journal_names(s), std::vector<std::string>{"NAME.NDX"}) << "in the next program";
    s.fm->shutdown();
    EXPECT_EQ(journal_names(s), std::vector<std::string>{"NAME.NDX"}) << "after the session";
}

// Whatever holds the journal's name and is not a journal of ours stays exactly as it was; the
// index opens, says it has no journal, and is written through.
TEST(FileManagerJournal, ANameTakenByAnythingElseIsLeftUntouched) {
    const std::string kSystemFile = "root:x:0:0:root:/root:/bin/bash\n";
    const struct {
        const char* name;
        std::function<void(const FmSession&, const std::string& journal, const std::string& target)>
            plant;
    } cases[] = {
        {"symlink to a file",
         [](const FmSession&, const std::string& journal, const std::string& target) {
             fs::create_symlink(target, journal);
         }},
        {"symlink to nothing",
         [](const FmSession& s, const std::string& journal, const std::string&) {
             fs::create_symlink(s.dir.file("MISSING"), journal);
         }},
        {"another program's file",
         [](const FmSession&, const std::string& journal, const std::string&) {
             write_text(journal, "notes of another program\n");
         }},
        {"a second name of a file",
         [](const FmSession&, const std::string& journal, const std::string& target) {
             fs::create_hard_link(target, journal);
         }},
        {"a folder", [](const FmSession&, const std::string& journal,
                        const std::string&) { fs::create_directory(journal); }},
        {"a pipe", [](const FmSession&, const std::string& journal,
                      const std::string&) { ASSERT_EQ(mkfifo(journal.c_str(), 0644), 0); }},
    };
    for (const auto& c : cases) {
        FmSession s;
        s.open_people();
        s.create_name_index();
        const std::string journal = s.dir.file("NAME.NDJ");
        const std::string target = s.dir.file("passwd");
        write_text(target, kSystemFile);
        c.plant(s, journal, target);
        const fs::file_status planted = fs::symlink_status(journal);
        const std::string planted_text =
            fs::is_regular_file(planted) ? file_text(journal) : std::string();

        ASSERT_EQ(s.open_name_index_only(), kFmOk) << c.name;
        EXPECT_EQ(s.open_detail, kDetailJournalNameTaken) << c.name;
        insert_many(s, 40);
        EXPECT_EQ(entries_on_disk(s, 40), 40u) << c.name;
        ASSERT_EQ(s.fm->close_index(0), kFmOk) << c.name;

        EXPECT_EQ(file_text(target), kSystemFile) << c.name;
        EXPECT_EQ(fs::symlink_status(journal).type(), planted.type()) << c.name;
        if (fs::is_regular_file(planted)) {
            EXPECT_EQ(file_text(journal), planted_text) << c.name;
        }
    }
}

// A journal left hot by a killed writer, written against the index as it was then.
std::string hot_journal_for(const std::string& before, const std::string& after) {
    NdxJournalImage image(before.size(), after.size());
    for (std::size_t at = 0; at < before.size(); at += kNdxPageSize) {
        NdxPageBytes old_page{}, new_page{};
        std::copy_n(before.begin() + static_cast<long>(at), kNdxPageSize, old_page.begin());
        std::copy_n(after.begin() + static_cast<long>(at), kNdxPageSize, new_page.begin());
        image.add(static_cast<std::uint32_t>(at / kNdxPageSize), old_page, new_page);
    }
    const auto& bytes = image.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The journal was written against an earlier state; another tool has since rebuilt the index
// (larger, as after appends elsewhere).  The journal is kept aside under a new name, never over
// an older one, the index keeps every byte, and the open says to check it.
TEST(FileManagerJournal, AStaleJournalIsSetAsideUnappliedAndTheUserTold) {
    FmSession s;
    s.open_people();
    s.open_name_index();
    insert_many(s, 10);
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    const std::string state_then = file_text(s.dir.file("NAME.NDX"));
    ASSERT_EQ(s.open_name_index_only(), kFmOk);
    insert_many(s, 20);
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    const std::string journal = hot_journal_for(state_then, file_text(s.dir.file("NAME.NDX")));
    ASSERT_EQ(s.open_name_index_only(), kFmOk);
    insert_many(s, 200);  // the other tool's work
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    const std::string rebuilt = file_text(s.dir.file("NAME.NDX"));

    for (const char* kept_as : {"NAME.NJ1", "NAME.NJ2"}) {
        write_text(s.dir.file("NAME.NDJ"), journal);
        ASSERT_EQ(s.open_name_index_only(), kFmOk);
        EXPECT_EQ(s.open_detail, kDetailStaleJournal);
        EXPECT_EQ(file_text(s.dir.file("NAME.NDX")), rebuilt);
        EXPECT_EQ(file_text(s.dir.file(kept_as)), journal) << kept_as;
        EXPECT_FALSE(fs::exists(s.dir.file("NAME.NDJ")));
        EXPECT_EQ(entries_on_disk(s, 230), 230u);
        ASSERT_EQ(s.fm->close_index(0), kFmOk);
    }
}

// The stale journal cannot be moved (the folder takes no new name): it stays as it is, the user
// is told to check the index all the same, and the index is written without a journal.
TEST(FileManagerJournal, AStaleJournalThatCannotBeMovedStaysAndTheIndexWritesThrough) {
    FaultyFileSystem files(posix_file_system());
    FmSession s(files);
    s.open_people();
    s.open_name_index();
    insert_many(s, 10);
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    const std::string index = file_text(s.dir.file("NAME.NDX"));
    const std::string longer = index + std::string(kNdxPageSize, '\0');
    const std::string journal = hot_journal_for(longer, longer);
    write_text(s.dir.file("NAME.NDJ"), journal);  // of an index longer than this one: stale
    files.plan().refuse_new_side_files = true;
    ASSERT_EQ(s.open_name_index_only(), kFmOk);
    EXPECT_EQ(s.open_detail, kDetailStaleJournal);
    EXPECT_EQ(file_text(s.dir.file("NAME.NDX")), index);
    for (int i = 0; i < 40; ++i) {
        std::string name = "S" + std::to_string(100 + i);
        ASSERT_EQ(s.insert(name, s.append(name, 1)), kFmOk);
    }
    ASSERT_EQ(s.fm->commit_data(0), kFmOk);
    EXPECT_EQ(entries_on_disk(s, 50), 50u);  // written through, no commit needed
    ASSERT_EQ(s.fm->close_index(0), kFmOk);
    EXPECT_EQ(file_text(s.dir.file("NAME.NDJ")), journal);
    EXPECT_EQ(journal_names(s), (std::vector<std::string>{"NAME.NDJ", "NAME.NDX"}));
}

// A folder that takes no new file: the index opens, says it has no journal and writes every
// change through at once, so another reader sees it whole.
TEST(FileManagerJournal, AnIndexThatCannotHaveAJournalSaysSoAndWritesThrough) {
    FaultyFileSystem files(posix_file_system());
    FmSession s(files);
    s.open_people();
    s.create_name_index();
    files.plan().refuse_new_side_files = true;
    ASSERT_EQ(s.open_name_index_only(), kFmOk);
    EXPECT_EQ(s.open_detail, kDetailNoJournal);
    for (int i = 1; i <= 60; ++i) {
        std::string name = "W" + std::to_string(100 + i);
        ASSERT_EQ(s.insert(name, s.append(name, 1)), kFmOk);
        ASSERT_EQ(s.fm->commit_data(0), kFmOk);
        if (i % 20 == 0) {
            EXPECT_EQ(entries_on_disk(s, i), static_cast<std::uint64_t>(i));
        }
    }
    s.exec_next_program();  // the next program keeps writing through
    ASSERT_EQ(s.insert("ZED", s.append("ZED", 1)), kFmOk);
    EXPECT_EQ(entries_on_disk(s, 61), 61u);
    EXPECT_EQ(journal_names(s), std::vector<std::string>{"NAME.NDX"});
}

// The folder looked writable at the open but refuses the journal when the first change needs it:
// the commit fails as a write and leaves the index as it was; once the journal can be made, the
// retry writes everything.
TEST(FileManagerJournal, AJournalRefusedAtTheFirstChangeFailsTheCommitAndKeepsTheChanges) {
    FaultyFileSystem files(posix_file_system());
    FmSession s(files);
    s.open_people();
    s.open_name_index();
    const std::string empty_index = file_text(s.dir.file("NAME.NDX"));
    for (int i = 0; i < 40; ++i) {
        std::string name = "N" + std::to_string(1000 + i);
        ASSERT_EQ(s.insert(name, s.append(name, 1)), kFmOk);
    }
    ASSERT_EQ(s.fm->commit_data(0), kFmOk);
    files.plan().refuse_new_side_files = true;
    EXPECT_EQ(s.fm->commit_index(0), kFmWriteFailed);
    EXPECT_EQ(s.fm->error_detail(), kDetailWriteFailed);
    EXPECT_EQ(file_text(s.dir.file("NAME.NDX")), empty_index);
    files.heal();
    ASSERT_EQ(s.fm->commit_index(0), kFmOk);
    EXPECT_EQ(entries_on_disk(s, 40), 40u);
}

}  // namespace
}  // namespace qb::engine

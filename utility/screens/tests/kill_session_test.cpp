// Kills a whole session (the launcher and its program) at random moments of QXCOPY's Pack and of
// QXCREATE's Reconfigure, and checks after each kill that the next QXMAIN open finds one whole
// database: every record in its old form or every record in its new one, memos byte for byte,
// every listed index sound by our checker, and no temporary file left behind.
//
// The delays are spread over the length of one whole run, measured first.  QB_KILL_ROUNDS sets
// the kills of each operation, QB_KILL_SEED the random seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_io.h"
#include "records/byte_order.h"
#include "tests/session_helper.h"
#include "utility/database_files.h"
#include "utility/field_list.h"
#include "utility/index_keys.h"
#include "utility/restructure.h"

namespace qb::utility {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

// Kills of each operation in a ctest run; QB_KILL_ROUNDS=200 for the full figures.
constexpr int kDefaultRounds = 8;
constexpr std::uint32_t kRecords = 3000;
const char* const kIndexes[] = {"BYNAME", "BYAMT"};

int rounds() {
    const char* env = std::getenv("QB_KILL_ROUNDS");
    return env != nullptr ? std::atoi(env) : kDefaultRounds;
}

// CUST: a name, an amount and a memo of 0 to 2 000 bytes; every other record deleted; indexed on
// NAME and on AMOUNT.
void make_database(const fs::path& folder) {
    const DatabaseLocation db{folder.string(), "CUST"};
    ASSERT_TRUE(create_database(db, parse_field_list("NAME,C,20;AMOUNT,N,9,2;NOTES,M").fields,
                                default_colours(), {2026, 1, 15, 10, 0, 0, 0})
                    .ok());
    {
        OpenDatabase open;
        ASSERT_TRUE(open_database(db, true, &open).ok());
        for (std::uint32_t i = 1; i <= kRecords; ++i) {
            char head[40];
            std::snprintf(head, sizeof head, "%-20.20s%9.2f",
                          ("Name " + std::to_string(i * 7919 % kRecords) + " xyz").c_str(),
                          i * 0.25);
            std::string memo;
            for (std::uint32_t k = 0; k < i % 9 * 25; ++k)
                memo += "memo " + std::to_string(i) + " ";
            std::string reference(10, ' ');
            ASSERT_TRUE(open.dbt->write(bytes_of(memo), &reference).ok());
            std::uint32_t rec = 0;
            ASSERT_TRUE(open.dbf->append_record(bytes_of(head + reference), &rec).ok());
            if (i % 2 == 0) {
                ASSERT_TRUE(open.dbf->set_deleted(rec, true).ok());
            }
        }
        ASSERT_TRUE(open.dbf->sync().ok());
        ASSERT_TRUE(open.dbt->sync().ok());
    }
    std::string summary;
    ASSERT_TRUE(create_listed_index(db, "BYNAME", "NAME", false, &summary).ok()) << summary;
    ASSERT_TRUE(create_listed_index(db, "BYAMT", "AMOUNT", false, &summary).ok()) << summary;
}

struct Contents {
    std::string text;  // the field table, then each record: flag, fields, memo texts whole
    std::uint32_t records = 0;
    bool operator==(const Contents&) const = default;
};

// The database as our engine reads it; the indexes of its list checked against it.
Contents contents_of(const fs::path& folder, std::string* problems) {
    const DatabaseLocation db{folder.string(), "CUST"};
    Contents out;
    OpenDatabase open;
    if (engine::Status s = open_database(db, false, &open); !s.ok()) {
        *problems += "does not open: " + s.message + "\n";
        return out;
    }
    for (const engine::DbfField& f : open.dbf->fields())
        out.text += f.name + " " + f.type + std::to_string(f.width) + "." +
                    std::to_string(f.decimals) + "\n";
    std::string image(open.dbf->image_length(), ' ');
    std::vector<std::uint8_t> memo(1 << 16);
    out.records = open.dbf->record_count();
    for (std::uint32_t rec = 1; rec <= out.records; ++rec) {
        bool deleted = false;
        if (!open.dbf->read_record(rec, bytes_of(image), &deleted).ok()) {
            *problems += "record " + std::to_string(rec) + " does not read\n";
            return out;
        }
        out.text += deleted ? '*' : ' ';
        for (const engine::DbfField& f : open.dbf->fields()) {
            const std::string value = image.substr(f.offset, f.width);
            if (f.type != 'M') {
                out.text += value + "|";
                continue;
            }
            std::size_t length = 0;
            if (!open.dbt->read(value, memo, &length).ok()) *problems += "memo does not read\n";
            out.text.append(reinterpret_cast<const char*>(memo.data()), length);
            out.text += "|";
        }
        out.text += "\n";
    }
    framework::DrfRecord drf;
    if (!read_drf(db, &drf).ok()) *problems += "the .DRF does not read\n";
    std::string listed;
    for (const std::string& index : drf.index_names) listed += index + " ";
    for (const char* index : kIndexes) {
        if (listed.find(std::string(index) + " ") == std::string::npos)
            *problems += std::string(index) + " left the index list\n";
        std::unique_ptr<engine::File> file;
        engine::IndexCheckReport report;
        if (!engine::open_posix_file(index_path(db, index), false, false, &file).ok() ||
            !check_index_file(*open.dbf, *file, &report).ok() || !report.ok())
            *problems += std::string(index) + " is not sound\n";
    }
    return out;
}

std::vector<std::string> temporary_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().ends_with('$')) names.push_back(e.path().filename());
    return names;
}

struct Operation {
    const char* name;
    std::string keys;  // from the main menu to the end of the session
};

void PrintTo(const Operation& op, std::ostream* out) {
    *out << op.name;
}

class KillSession : public ::testing::TestWithParam<Operation> {};

TEST_P(KillSession, LeavesTheOldDatabaseOrTheNewOneWhole) {
    const Operation& op = GetParam();
    Session seed;
    make_database(seed.data_dir());
    std::string problems;
    const Contents old_form = contents_of(seed.data_dir(), &problems);
    ASSERT_EQ(problems, "");

    // One whole run, unkilled: the new form and the length of a run.
    Session whole;
    fs::copy(seed.data_dir(), whole.data_dir(), fs::copy_options::recursive);
    whole.option("--db").option("CUST").type(op.keys);
    const auto started = std::chrono::steady_clock::now();
    const SessionResult done = whole.run();
    const std::chrono::duration<double> length = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(done.exit_code, 0) << done.error_text << done.screen_text();
    const Contents new_form = contents_of(whole.data_dir(), &problems);
    ASSERT_EQ(problems, "");
    ASSERT_NE(new_form, old_form);
    ASSERT_EQ(temporary_files(whole.data_dir()), std::vector<std::string>{});

    const char* seed_text = std::getenv("QB_KILL_SEED");
    std::mt19937 random(static_cast<unsigned>(seed_text != nullptr ? std::atoi(seed_text) : 1));
    std::uniform_real_distribution<double> delay(0, length.count() * 1.1);
    int old_count = 0, new_count = 0, interrupted = 0, committed = 0;
    for (int round = 0; round < rounds(); ++round) {
        Session s;
        fs::copy(seed.data_dir(), s.data_dir(), fs::copy_options::recursive);
        s.option("--db").option("CUST").type(op.keys);
        s.start();
        std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
        s.kill();
        const std::vector<std::string> left = temporary_files(s.data_dir());
        if (!left.empty()) ++interrupted;
        if (std::find(left.begin(), left.end(), "CUST.RP$") != left.end()) ++committed;

        // The next open: QXMAIN finishes or forgets the interrupted replacement.
        const std::string menu_file = (s.root() / "menu.txt").string();
        s.type("<snap " + menu_file + ">Q");
        const SessionResult next = s.run();
        const std::string menu = qb::testing::read_text(menu_file);
        std::string found;
        const Contents now = contents_of(s.data_dir(), &found);
        const bool is_old = now == old_form, is_new = now == new_form;
        if (!is_old && !is_new) found += "records neither all old nor all new\n";
        if (next.exit_code != 0) found += "the next session ended " + next.error_text + "\n";
        if (menu.find("Records On File   : " + std::to_string(now.records)) == std::string::npos)
            found += "the main menu does not show the database:\n" + menu;
        for (const std::string& name : temporary_files(s.data_dir()))
            found += name + " left after the next open\n";
        if (!found.empty()) {
            ADD_FAILURE() << op.name << " round " << round << ":\n" << found;
            break;
        }
        (is_old ? old_count : new_count) += 1;
    }
    std::printf(
        "%s: %d kills over %.2f s runs, %d left the old database, %d the new one; "
        "%d interrupted a rewrite, %d of them after its commit\n",
        op.name, rounds(), length.count(), old_count, new_count, interrupted, committed);
}

INSTANTIATE_TEST_SUITE_P(
    , KillSession,
    ::testing::Values(
        // Pack, keeping a backup.
        Operation{"pack", "UPYY<Enter>Q"},
        // Reconfigure: NAME narrowed from 20 to 12 (values are cut), accepted, no backup.
        Operation{"reconfigure", "DRC1<Enter><Enter><Enter><C-BS>12<Enter><F10>YN<Enter>Q"}),
    [](const ::testing::TestParamInfo<Operation>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qb::utility

/*
 * Runs the demo writer on real folders and reads the results back through the engine's own file
 * classes. One test checks the bundled list from data file to settings, one checks the messages
 * for malformed text, and one plants files and links under the demo's names to show they survive.
 * The fixture gives each test a folder of its own, emptied before the test and removed after it.
 */
#include "demo/demo_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/ndx_file.h"
#include "framework/settings_files.h"

namespace qb::demo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF as they are. A file that can't be opened reads as "", which then
// fails the caller's comparison.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DemoDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running side by side with the same seed
        // don't share a folder.
        folder_ = fs::temp_directory_path() /
                  ("qb_demo_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since the demo refuses to write over files
        // that already exist.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A failure is recorded with the file's name but doesn't end the test here; the caller's
    // ASSERT on the open that follows can do so.
    std::unique_ptr<engine::File> open(const std::string& name) {
        std::unique_ptr<engine::File> file;
        EXPECT_TRUE(engine::open_posix_file((folder_ / name).string(), false, false, &file).ok())
            << name;
        return file;
    }

    fs::path folder_;
};

TEST_F(DemoDatabase, BundledListOpensWithEveryFieldKindIndexAndMemo) {
    const fs::path csv = QB_DEMO_CSV_PATH;
    ASSERT_EQ(write_demo_database(read_text(csv), folder_.string()), "");

    std::unique_ptr<engine::DbfFile> dbf;
    ASSERT_TRUE(engine::DbfFile::open(open("CUSTOMER.DBF"), false, &dbf).ok());
    EXPECT_EQ(dbf->record_count(), 300u);
    EXPECT_TRUE(dbf->has_memo());
    std::string kinds;
    for (const auto& field : dbf->fields()) kinds += field.type;
    // One type letter for each column, in the order of the data file's fields.
    EXPECT_EQ(kinds, "NCCCCCCCCDNLM");

    // Record 2 carries a memo with a line break.
    std::vector<std::uint8_t> image(dbf->image_length());
    // Starts as true so that the check below passes only if read_record has cleared it.
    bool deleted = true;
    ASSERT_TRUE(dbf->read_record(2, image, &deleted).ok());
    EXPECT_FALSE(deleted);
    const std::string record(image.begin(), image.end());
    // CUSTNO is the first column, five wide, with the number at its right end.
    EXPECT_EQ(record.substr(0, 5), "    2");
    std::unique_ptr<engine::DbtFile> dbt;
    ASSERT_TRUE(engine::DbtFile::open(open("CUSTOMER.DBT"), false, &dbt).ok());
    std::vector<std::uint8_t> memo(engine::kMemoBufferBytes);
    std::size_t length = 0;
    // NOTES is the last column and ten wide, so the record's last ten characters are the memo
    // reference.
    ASSERT_TRUE(dbt->read(record.substr(record.size() - 10), memo, &length).ok());
    EXPECT_NE(std::string(memo.begin(), memo.begin() + length).find("\r\n"), std::string::npos);

    // Each index holds every record, in key order.
    for (const char* name : {"CUSTNAME.NDX", "CUSTBAL.NDX", "CUSTDATE.NDX"}) {
        std::unique_ptr<engine::NdxFile> ndx;
        ASSERT_TRUE(engine::NdxFile::open(open(name), false, &ndx).ok()) << name;
        ndx->first();
        std::uint32_t rec = 0, count = 0;
        std::string key, previous;
        while (ndx->next(&rec).ok()) {
            ASSERT_TRUE(ndx->current(&key, &rec).ok());
            // Character keys compare as text, and the empty previous of the first round sorts
            // before any of them. Other keys are turned back into numbers first, so the first
            // round is skipped because an empty string holds no key to convert.
            if (ndx->info().type == engine::KeyType::character) {
                EXPECT_LE(previous, key) << name;
            } else if (count > 0) {
                EXPECT_LE(engine::key_number(previous), engine::key_number(key)) << name;
            }
            previous = key;
            ++count;
        }
        EXPECT_EQ(count, 300u) << name;
    }

    const std::string drf = read_text(folder_ / "CUSTOMER.DRF");
    ASSERT_EQ(drf.size(), framework::kSettingsRecordBytes);
    const framework::DrfRecord settings =
        framework::decode_drf({reinterpret_cast<const std::uint8_t*>(drf.data()), drf.size()});
    EXPECT_EQ(settings.index_names[0], "CUSTNAME");
    EXPECT_EQ(settings.index_names[2], "CUSTDATE");
    // Only three indexes are written, so the fourth name must come back empty.
    EXPECT_EQ(settings.index_names[3], "");
    EXPECT_EQ(settings.index_flags[2], kIndexDateKey);
    EXPECT_EQ(settings.primary_index, 1);
}

TEST_F(DemoDatabase, MalformedLineIsNamed) {
    const std::string text =
        "# comment\nCUSTNO,LASTNAME\n1,Smith,John,,,,,,,01/02/1987,1.00,T,\n2,\"unclosed\n";
    EXPECT_EQ(write_demo_database(text, folder_.string()),
              "customers.csv line 4: expected 13 fields");
    // Dates are read month first, so 13 is refused as a month. The field count is right here, so
    // the message names the column instead.
    EXPECT_EQ(write_demo_database("h\n1,A,B,,,,,,,13/01/1987,0,T,\n", folder_.string()),
              "customers.csv line 2: bad SINCE");
}

// The demo writes only new files: a symlink or a file already under one of its names is left as
// it was (and so is what the link points to), and the run says which file it could not create.
TEST_F(DemoDatabase, NothingThatHasOneOfItsNamesIsWrittenOver) {
    const std::string csv = "h\n1,Smith,John,,,,,,,01/02/1987,1.00,T,\n";
    const fs::path definitions = folder_ / "definitions";
    fs::create_directories(definitions);
    std::ofstream(definitions / "CUSTOMER.RPA") << "report";
    struct Case {
        const char* name;
        // True plants a link to the outside file, false an ordinary file with its own text.
        bool symlink;
        bool definitions;  // planted for the definitions' copy, after the database is written
    } cases[] = {
        {"CUSTOMER.DBF", true, false}, {"CUSTNAME.NDX", false, false},
        {"CUSTOMER.DRF", true, false}, {"CUSTOMER.RPA", true, true},
        {"CUSTOMER.RPA", false, true},
    };
    for (const Case& c : cases) {
        const fs::path target = folder_ / "outside";
        const fs::path data = folder_ / "data";
        // Each case needs an empty folder, as files from the case before would themselves block
        // the demo. The link's target lies outside this folder, so removing the folder leaves it
        // alone.
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(target) << "theirs";
        // The database must be complete before the obstacle is planted, so that only the copy of
        // the definitions can fail.
        if (c.definitions) {
            ASSERT_EQ(write_demo_database(csv, data.string()), "");
        }
        if (c.symlink) {
            fs::create_symlink(target, data / c.name);
        } else {
            std::ofstream(data / c.name) << "theirs";
        }
        const std::string error = c.definitions
                                      ? copy_demo_definitions(definitions.string(), data.string())
                                      : write_demo_database(csv, data.string());
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(read_text(target), "theirs") << c.name;
        // For a link this reads through to the target; for an ordinary file it reads the planted
        // text.
        EXPECT_EQ(read_text(data / c.name), "theirs") << c.name;
        // Shows that the link itself is still there and was not replaced by a regular file with
        // the same text.
        EXPECT_EQ(fs::is_symlink(data / c.name), c.symlink) << c.name;
    }
}

}  // namespace
}  // namespace qb::demo

// The drive map the launcher builds from the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "launcher/drive_memory.h"
#include "launcher/drive_setup.h"

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch tree of real folders, because the drive setup checks that the folders
// it maps exist. config_ and program_drive_ hold the result of the latest setup() call, and
// drive() looks only into that result.
class DriveSetup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("qb_drives_" + std::to_string(getpid()));
        for (const char* name : {"data", "home", "a", "b"}) fs::create_directories(root_ / name);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string folder(const char* name) const { return (root_ / name).string(); }

    bool setup(const Options& options, std::string* error) {
        // A new config for every call, so that no mapping from an earlier call in the same test
        // can remain. Pointers obtained from drive() before the call are dead after it.
        config_ = std::make_unique<platform::PlatformConfig>();
        return setup_platform(options, folder("home"), config_.get(), &program_drive_, error);
    }
    const platform::DriveMapping* drive(char letter) const {
        for (const auto& d : config_->drives) {
            if (d.letter == letter) return &d;
        }
        return nullptr;
    }

    fs::path root_;
    std::unique_ptr<platform::PlatformConfig> config_;
    char program_drive_ = 0;
};

TEST_F(DriveSetup, DataProgramAndExtraDrivesAreMapped) {
    Options options;
    options.data_folder = folder("data");
    options.drives = {{'A', folder("a"), false}, {'R', folder("b"), true}};
    options.key_script = "keys.txt";
    options.printer = "out.prn";
    std::string error;
    ASSERT_TRUE(setup(options, &error)) << error;
    // The expected path is made canonical because the temporary folder may itself be reached
    // through a link.
    EXPECT_EQ(drive('C')->host_root.str(), fs::canonical(folder("data")).string());
    EXPECT_EQ(program_drive_, 'P');
    EXPECT_EQ(drive('P')->host_root.str(), fs::canonical(folder("home")).string());
    EXPECT_EQ(config_->program_dir.str(), drive('P')->host_root.str());
    // The session starts on the program drive, not on the data drive C:.
    EXPECT_EQ(config_->current_drive, 'P');
    EXPECT_FALSE(drive('A')->read_only);
    EXPECT_TRUE(drive('R')->read_only);
    // Relative file names come out absolute, resolved from the current directory of the test;
    // neither file has to exist for that.
    EXPECT_EQ(fs::path(config_->key_script.str()), fs::absolute("keys.txt"));
    EXPECT_EQ(fs::path(config_->printer_target.str()), fs::absolute("out.prn"));
    EXPECT_EQ(config_->fixed_time_set, 0);
}

TEST_F(DriveSetup, ATakenPLeavesTheProgramsTheLastFreeLetter) {
    Options options;
    options.data_folder = folder("data");
    // P, the usual program letter, and Z are both taken, so the search from the end of the
    // alphabet has to settle on Y.
    options.drives = {{'P', folder("a"), false}, {'Z', folder("b"), false}};
    options.printer = "|lp -d office";
    options.printer_utf8 = true;
    std::string error;
    ASSERT_TRUE(setup(options, &error)) << error;
    EXPECT_EQ(program_drive_, 'Y');
    // A printer text that begins with a bar is a command, so it must come through unchanged
    // instead of being turned into an absolute path.
    EXPECT_EQ(config_->printer_target.str(), "|lp -d office");
    EXPECT_EQ(config_->printer_utf8, 1);
}

TEST_F(DriveSetup, BadDriveMapsAreRefused) {
    // The folders are names below the scratch root; the loop turns them into full paths, since the
    // root is known only at run time.
    struct Case {
        const char* name;
        std::vector<ExtraDrive> drives;
        const char* data;
    };
    const Case cases[] = {
        {"missing data folder", {}, "nope"},
        {"data folder is a file", {}, "file"},
        {"drive given twice", {{'A', "a", false}, {'A', "b", false}}, "data"},
        {"C: given again", {{'C', "a", false}}, "data"},
        {"missing drive folder", {{'A', "nope", false}}, "data"},
        {"too many drives",
         {{'A', "a", false},
          {'B', "a", false},
          {'D', "a", false},
          {'E', "a", false},
          {'F', "a", false},
          {'G', "a", false},
          {'H', "a", false}},
         "data"},
    };
    // Makes the path of the second case exist without being a folder, which sets it apart from the
    // missing one.
    std::ofstream(root_ / "file") << "x";
    for (const Case& c : cases) {
        Options options;
        options.data_folder = folder(c.data);
        // Each drive is taken by value because the case table is const and the folder is rewritten
        // here.
        for (ExtraDrive d : c.drives) {
            d.folder = folder(d.folder.c_str());
            options.drives.push_back(d);
        }
        std::string error;
        EXPECT_FALSE(setup(options, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// A session maps its drives; the next start without --data maps the folders still there again.
TEST_F(DriveSetup, AStartWithoutDataRecallsTheDrivesOfTheLastSession) {
    // The remembered session has C: on a, D: on b as read-only and E: on data; each of the three
    // then meets a different fate in the recall.
    Options first;
    first.data_folder = folder("a");
    first.drives = {{'D', folder("b"), true}, {'E', folder("data"), false}};
    std::string error;
    ASSERT_TRUE(setup(first, &error)) << error;
    remember_drives(folder("home"), *config_, program_drive_);
    fs::remove_all(root_ / "data");  // E:'s folder is gone

    Options later;
    later.drives = {{'D', folder("a"), false}};  // the command line keeps its say over D:
    EXPECT_TRUE(recall_drives(folder("home"), &later));
    EXPECT_EQ(later.data_folder, folder("a"));
    // One drive is left: D: as given on the command line. E: is dropped with its folder, and the
    // program drive is not brought back as an extra drive, or the count would be higher.
    ASSERT_EQ(later.drives.size(), 1u);
    EXPECT_EQ(later.drives[0].folder, folder("a"));

    Options given;
    given.data_folder = folder("b");
    // A false return goes with untouched options, so D: and E: of the stored map must not appear
    // here either.
    EXPECT_FALSE(recall_drives(folder("home"), &given));  // --data: nothing is recalled
    EXPECT_TRUE(given.drives.empty());
}

TEST_F(DriveSetup, TheDriveMapIsRecalledOnlyFromOurOwnFile) {
    const fs::path file = root_ / "home" / kDriveMapFile;
    // Each text breaks one rule of the format, and the last two carry the right header so that the
    // check of the lines themselves is reached.
    const std::string cases[] = {
        "",                                                   // empty
        "C rw " + folder("a") + "\n",                         // no header: not ours
        "QUILLBASE drive map 1\nC xx " + folder("a") + "\n",  // damaged line
        "QUILLBASE drive map 1\nC rw relative/path\n",        // not an absolute folder
    };
    for (const std::string& text : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        Options options;
        EXPECT_FALSE(recall_drives(folder("home"), &options)) << text;
        // A refused file must leave the options unfilled, not just return false.
        EXPECT_TRUE(options.data_folder.empty()) << text;
    }
    // Someone else's file of that name is left as it was.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "my notes\n";
    // A valid setup is needed first, so that remember_drives has a real map to write and leaves
    // the file alone only because of what the file holds.
    Options options;
    options.data_folder = folder("a");
    std::string error;
    ASSERT_TRUE(setup(options, &error)) << error;
    remember_drives(folder("home"), *config_, program_drive_);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "my notes");
    // A link of that name is not followed.
    fs::remove(file);
    // The link dangles on purpose: writing through it would create the target in b, which the
    // check below would then find.
    fs::create_symlink(root_ / "b" / "target", file);
    remember_drives(folder("home"), *config_, program_drive_);
    EXPECT_FALSE(fs::exists(root_ / "b" / "target"));
}

}  // namespace
}  // namespace qb::launcher

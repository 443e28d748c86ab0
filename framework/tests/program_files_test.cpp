/*
 * Runs the DOS name and directory handling against real folders on the host. SetUp builds a small
 * tree under the temporary directory and maps drive letters C and R to its two halves, so a DOS
 * name can be followed to an actual host file. The first two tests call the resolver and the
 * directory functions directly. The last one puts the resolver behind the program starter and goes
 * through start_module.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/error_report.h"
#include "framework/handover.h"
#include "framework/module_start.h"
#include "framework/program_files.h"
#include "framework/tests/framework_fixture.h"
#include "platform/dos_errors.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "ui/directory.h"

namespace qb::testing {
namespace {

namespace fs = std::filesystem;

// Drive C: is a folder with the program directory QB\ holding QXMAIN and QXVIEW; drive R: is an
// empty RAM drive.
class ProgramFilesTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The folder name carries the test's own name, so the tests of this class do not share a
        // tree.
        root_ = fs::temp_directory_path() /
                ("qb_program_files_" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The mixed case of "Qb" and the lower case of "qxview" are deliberate test data: DOS
        // names in capitals must still find them.
        fs::create_directories(root_ / "c" / "Qb" / "sub");
        fs::create_directories(root_ / "r");
        std::ofstream(root_ / "c" / "Qb" / "QXMAIN") << "program";
        std::ofstream(root_ / "c" / "Qb" / "qxview") << "program";
        // The platform configuration is global, so it is copied here and put back in TearDown.
        saved_ = platform::platform_config();
        platform::PlatformConfig& config = platform::platform_config();
        config = platform::PlatformConfig{};
        config.drives[0].letter = 'C';
        config.drives[0].host_root = (root_ / "c").string();
        config.drives[1].letter = 'R';
        config.drives[1].host_root = (root_ / "r").string();
        config.current_drive = 'C';
        platform::session().program_drive = "C:";
        platform::session().program_dir = "\\QB\\";
    }
    void TearDown() override {
        // Restored before the tree is deleted, so the drives no longer point into it.
        platform::platform_config() = saved_;
        fs::remove_all(root_);
        FrameworkTest::TearDown();
    }

    static std::string resolved(std::string_view name, int* error) {
        std::string host;
        *error = framework::resolve_program_file(name, &host);
        return host;
    }

    fs::path root_;
    platform::PlatformConfig saved_{};
};

TEST_F(ProgramFilesTest, ProgramNamesResolveInTheProgramDirectoryInAnyCase) {
    ASSERT_EQ(framework::make_program_directory_current(), 0);
    ASSERT_EQ(framework::make_program_directory_current(), 0);  // twice stays in QB
    std::string directory;
    // The drive letter may be lower case. The answer is in capitals although the folder is "Qb",
    // with no leading backslash but with one at the end.
    EXPECT_EQ(ui::get_current_directory('c', &directory), 0);
    EXPECT_EQ(directory, "QB\\");
    // With QB current, "C:qxmain" finds c/Qb/QXMAIN, while "R:QXMAIN" fails because that drive's
    // folder is empty. Z: is not configured and so counts as not ready. "TOOLONGNAME" has 11
    // characters where a DOS name allows 8. One ".." already reaches the root from QB, so three of
    // them are a path error.
    struct Case {
        const char* name;
        int error;
        const char* file;
    } cases[] = {
        {"QXMAIN", 0, "c/Qb/QXMAIN"},
        {"QXVIEW", 0, "c/Qb/qxview"},
        {"C:qxmain", 0, "c/Qb/QXMAIN"},
        {"R:QXMAIN", platform::kDosFileNotFound, nullptr},
        {"QXINDEX", platform::kDosFileNotFound, nullptr},
        {"SUB", platform::kDosFileNotFound, nullptr},  // a folder is no program
        {"Z:QXMAIN", platform::kDosDiskNotReady, nullptr},
        {"QX*", platform::kDosBadName, nullptr},
        {"TOOLONGNAME", platform::kDosBadName, nullptr},
        {"..\\..\\..\\QXMAIN", platform::kDosPathNotFound, nullptr},  // never above the root
        {"", platform::kDosBadName, nullptr},
    };
    for (const Case& c : cases) {
        int error = -1;
        std::string host = resolved(c.name, &error);
        EXPECT_EQ(error, c.error) << c.name;
        if (c.file != nullptr) {
            // The expected path has the spelling found on disk, not the one asked for: "QXVIEW"
            // must give "qxview".
            EXPECT_EQ(fs::path(host), root_ / c.file) << c.name;
        }
    }
}

TEST_F(ProgramFilesTest, ChangingDirectoriesStaysOnTheDrive) {
    // The explicit length of 12 keeps the zero byte and "junk" in the string: 7 characters of
    // path, the zero, then 4 more. The path must end at the zero.
    EXPECT_EQ(ui::change_directory(std::string("\\QB\\SUB\0junk", 12)), 0);
    std::string directory;
    // Drive 0 means the current drive.
    ASSERT_EQ(ui::get_current_directory(0, &directory), 0);
    EXPECT_EQ(directory, "QB\\SUB\\");
    // QB\SUB is two levels deep, so three steps up fail. The failed call must not move part of the
    // way, or the two steps up that follow could not succeed.
    EXPECT_EQ(ui::change_directory("..\\..\\.."),
              platform::kDosPathNotFound);  // never above the root
    EXPECT_EQ(ui::change_directory("..\\.."), 0);
    ASSERT_EQ(ui::get_current_directory('C', &directory), 0);
    // The root is reported as an empty text, not as a backslash.
    EXPECT_EQ(directory, "");
    EXPECT_EQ(ui::change_directory("NOWHERE"), platform::kDosPathNotFound);
    EXPECT_EQ(ui::change_directory("Q:\\"), platform::kDosDiskNotReady);
    EXPECT_EQ(ui::get_current_directory('Q', &directory), platform::kDosDiskNotReady);
}

TEST_F(ProgramFilesTest, RamDriveWithoutTheModuleFallsBackToTheProgramDisk) {
    // The stand-in program start resolves names for real and records what it found.
    framework::set_program_starter([](std::string_view name) {
        std::string host;
        int error = framework::resolve_program_file(name, &host);
        FrameworkTest::disk().started.push_back(std::string(name) + "=" + std::to_string(error));
        // Throws the host path instead of the DOS name, so the test can see which file was found.
        if (error == 0) throw ProgramStarted{host};
        return error;
    });
    platform::session().ram_drive = "R";
    // A try block rather than EXPECT_THROW, because the path inside the exception is checked too.
    try {
        framework::start_module("QXVIEW", 1);
        FAIL() << "the module did not start";
    } catch (const ProgramStarted& started) {
        EXPECT_EQ(fs::path(started.name), root_ / "c" / "Qb" / "qxview");
    }
    EXPECT_EQ(disk().started, (std::vector<std::string>{"R:QXVIEW=53", "QXVIEW=0"}));
    EXPECT_TRUE(sounds().empty());
}

}  // namespace
}  // namespace qb::testing

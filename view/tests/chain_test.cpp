// The placeholder programs really hand the session on: QXVIEW is exec'd with a machine block and
// ends by starting QXMAIN (here a probe) through the RAM drive and the program directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/machine_block.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb::view {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs in the child: a fresh block, drive C: holding the probe as QXMAIN, an empty RAM drive R:.
[[noreturn]] void start_qxview(const fs::path& root) {
    std::string error;
    if (!platform::create_machine_block(&error)) _exit(10);
    platform::PlatformConfig& config = platform::platform_config();
    config.headless = 1;
    config.drives[0].letter = 'C';
    config.drives[0].host_root = (root / "c").string();
    config.drives[1].letter = 'R';
    config.drives[1].host_root = (root / "r").string();
    config.current_drive = 'C';
    SessionRecord& record = platform::session();
    record.program_drive = "C:";
    record.program_dir = "\\PROGS\\";
    record.ram_drive = "R";
    record.handover_code = 3;
    record.database.name = "CUSTOMER";
    record.rule_char = 205;
    setenv("QB_PROBE_OUT", (root / "probe.txt").c_str(), 1);
    execl(QB_QXVIEW_PATH, QB_QXVIEW_PATH, static_cast<char*>(nullptr));
    _exit(11);
}

TEST(ProgramChain, QxviewReturnsToTheMainMenuFromTheProgramDisk) {
    fs::path root = fs::temp_directory_path() / ("qb_chain_" + std::to_string(getpid()));
    fs::create_directories(root / "c" / "progs");
    fs::create_directories(root / "r");
    fs::create_symlink(QB_PROBE_PATH, root / "c" / "progs" / "QXMAIN");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) start_qxview(root);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> report = lines_of(root / "probe.txt");
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], "handover 1");
    EXPECT_NE(report[1].find("L o a d i n g   M a i n   M e n u"), std::string::npos);
    EXPECT_EQ(report[2].substr(0, 11), "Please Wait");
    fs::remove_all(root);
}

}  // namespace
}  // namespace qb::view

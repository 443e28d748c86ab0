#include "framework/tests/framework_fixture.h"

#include <unistd.h>

#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "platform/platform_config.h"

namespace qb::testing {
namespace {

int fake_start(std::string_view dos_name) {
    ProgramDisk& disk = FrameworkTest::disk();
    disk.started.emplace_back(dos_name);
    if (disk.present.count(std::string(dos_name)) != 0) throw ProgramStarted{std::string(dos_name)};
    return disk.missing_error;
}

void count_close() {
    ++FrameworkTest::disk().file_closes;
}
void count_commit() {
    ++FrameworkTest::disk().file_manager_commits;
}

}  // namespace

std::filesystem::path map_test_drive(std::string_view prefix) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() /
                          (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    platform::PlatformConfig& config = platform::platform_config();
    config = platform::PlatformConfig{};
    config.drives[0].letter = 'C';
    config.drives[0].host_root = root.string();
    config.current_drive = 'C';
    config.headless = 1;
    return root;
}

ProgramDisk& FrameworkTest::disk() {
    static ProgramDisk state;
    return state;
}

void FrameworkTest::SetUp() {
    ToolkitTest::SetUp();
    disk() = ProgramDisk{};
    set_program_starter(fake_start);
    set_close_files_step(count_close);
    set_file_manager_step(count_commit);
    forget_ram_drive_attempt();
}

void FrameworkTest::TearDown() {
    set_program_starter(nullptr);
    set_close_files_step(nullptr);
    set_file_manager_step(nullptr);
    ToolkitTest::TearDown();
}

}  // namespace qb::testing

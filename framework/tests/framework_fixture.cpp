#include "framework/tests/framework_fixture.h"

#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "ui/main_menu_key.h"

namespace qb::testing {
namespace {

int fake_start(std::string_view dos_name) {
    // The name is recorded before the outcome is known, so failed attempts are listed too.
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

ProgramDisk& FrameworkTest::disk() {
    static ProgramDisk state;
    return state;
}

void FrameworkTest::SetUp() {
    ToolkitTest::SetUp();
    disk() = ProgramDisk{};
    framework::set_program_starter(fake_start);
    framework::set_close_files_step(count_close);
    framework::set_file_manager_step(count_commit);
    framework::forget_ram_drive_attempt();
    ui::set_main_menu_return(&framework::restart_main_menu);
}

void FrameworkTest::TearDown() {
    framework::set_program_starter(nullptr);
    framework::set_close_files_step(nullptr);
    framework::set_file_manager_step(nullptr);
    ui::set_main_menu_return(nullptr);
    ToolkitTest::TearDown();
}

}  // namespace qb::testing

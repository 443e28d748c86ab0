#include "framework/module_start.h"

#include <string>

#include "framework/error_report.h"
#include "framework/handover.h"
#include "platform/dos_errors.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/keys.h"

namespace qb::framework {
namespace {

namespace keys = platform::keys;

constexpr std::string_view kProgramDisks[] = {
    "PROGRAM DISK #1", "PROGRAM DISK #2", "the DESIGN DISK", " the START DISK", "the UTILITY DISK",
};

void show_loading_screen() {
    ui::titled_screen(" L o a d i n g");
    ui::hide_cursor();
    ui::set_colour(ui::screen_highlight());
    ui::print_at(6, 1, "Please Wait");
    ui::set_colour(ui::screen_normal());
}

bool database_open() {
    return !platform::session().database.name.empty();
}

void show_missing_module_notice(std::string_view name, int disk) {
    ui::titled_screen("N o t i c e");
    ui::set_colour(ui::message_highlight());
    ui::print_at(6, 1, "Module " + std::string(name) + " is NOT on current program disk.");
    ui::set_colour(ui::screen_normal());
    ui::print_at(8, 1,
                 "Place " + std::string(program_disk_name(disk)) + " in drive " +
                     platform::session().program_drive.str() + " and press ENTER");
    ui::print_at(9, 1,
                 database_open() ? "To return to Main Menu press " : "To return to DOS press ");
    ui::key_legend("Esc", "");
}

// Enter retries, Esc gives up; other keys are ignored.
bool user_retries() {
    for (;;) {
        std::string key = ui::read_key();
        if (key == std::string(1, keys::kEnter)) return true;
        if (key == std::string(1, keys::kEscape)) return false;
    }
}

// One attempt: the RAM drive's copy first, then the program directory.  Returns the error of the
// program directory's attempt.
int try_start(std::string_view name) {
    const SessionRecord& record = platform::session();
    if (!record.ram_drive.empty()) {
        start_program_file(record.ram_drive.str() + ":" + std::string(name));
    }
    // A program directory that cannot be made current (a disk taken out) shows up as a missing
    // module below, which is what the disk prompt is for.
    make_program_directory_current();
    return start_program_file(name);
}

bool is_missing_file(int error) {
    return error == platform::kDosFileNotFound || error == platform::kDosBadName;
}

}  // namespace

std::string_view program_disk_name(int disk) {
    if (disk < 1 || disk > static_cast<int>(std::size(kProgramDisks))) return {};
    return kProgramDisks[disk - 1];
}

ModuleStart start_module(std::string_view name, int disk, LeaveSystem leave_system) {
    for (;;) {
        close_program_files();
        show_loading_screen();
        int error = try_start(name);
        if (!is_missing_file(error)) report_error(error, __LINE__);
        show_missing_module_notice(name, disk);
        if (user_retries()) continue;
        if (database_open()) return ModuleStart::back_to_main_menu;
        if (leave_system != nullptr) leave_system();
        return ModuleStart::leave_system;
    }
}

}  // namespace qb::framework

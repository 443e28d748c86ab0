#include "framework/main_menu_return.h"

#include <string>

#include "framework/handover.h"
#include "platform/far_memory.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::framework {
namespace {

// The RAM drive is tried once per program: a copy that failed once is not asked again.
bool ram_drive_tried = false;
bool opening_database = false;

void lower_low_water_marks() {
    std::uint16_t largest = platform::far_largest_free();
    std::uint16_t& low = platform::session().low_far_paragraphs;
    if (low == 0 || largest < low) low = largest;
    // Strings live on the host heap here, which has no fixed string space to measure, so the
    // string-space mark keeps what the launcher put there.
}

std::string_view loading_title(LoadingTitle title) {
    return title == LoadingTitle::main_program ? "L o a d i n g    M a i n   M e n u"
                                               : "L o a d i n g   M a i n   M e n u";
}

void show_disk_notice() {
    ui::titled_screen("N o t i c e");
    ui::beep();
    ui::set_colour(ui::message_highlight());
    ui::print_at(6, 1,
                 "Please put PROGRAM DISK #1 in drive " + platform::session().program_drive.str());
    ui::set_colour(ui::screen_highlight());
    ui::locate(8, 1);
    ui::press_enter();
}

}  // namespace

void return_to_main_menu(LoadingTitle title) {
    lower_low_water_marks();
    close_program_files();
    ui::titled_screen(loading_title(title));
    ui::print_at(6, 1, "Please Wait");
    make_program_directory_current();
    ui::place_cursor(1, 1);
    ui::hide_cursor();
    restart_main_menu();
}

void forget_ram_drive_attempt() {
    ram_drive_tried = false;
}

void set_opening_database(bool opening) {
    opening_database = opening;
}

void restart_main_menu() {
    if (opening_database) platform::session().database.name.clear();
    const SessionRecord& record = platform::session();
    if (!record.ram_drive.empty() && !ram_drive_tried) {
        ram_drive_tried = true;
        start_program_file(record.ram_drive.str() + ":QXMAIN");
    }
    for (;;) {
        make_program_directory_current();
        start_program_file("QXMAIN");
        show_disk_notice();
    }
}

}  // namespace qb::framework

/*
 * Ends the program in a fixed order: data and program files are closed first, then the closing
 * banner is drawn, and the file manager and the session go last. The banner is a function of its
 * own and changes no files, so it can also be shown alone.
 */
#include "main/screens/leave_system.h"

#include "db/database_open.h"
#include "framework/handover.h"
#include "main/screens/system_calls.h"
#include "platform/console/program_start.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"

namespace qb::qxmain {
namespace {

constexpr ColourPair kBright{15, 0};
constexpr ColourPair kPlain{7, 0};

void banner_line(int row, std::string_view text, ColourPair colour) {
    ui::set_colour(colour);
    ui::print_at(row, 1, text);
}

}  // namespace

void draw_closing_banner() {
    // Display type 4 clears the screen in colour 3 on black; other types use plain 7 on black.
    ColourPair exit_colour = platform::session().display_type == 4 ? ColourPair{3, 0} : kPlain;
    ui::set_colour(exit_colour);
    ui::clear_screen();
    ui::title_bar("B r e n n i c k");
    banner_line(5, "End of QUILLBASE", kBright);
    banner_line(7, "Brennick Corporation reminds you:", kPlain);
    // These lines keep the plain colour that the last banner_line call set.
    ui::print_at(9, 1, "1. Power failures and disk failures can cause data loss.  Please make");
    ui::print_at(10, 1,
                 "   FREQUENT backup copies of your data files to avoid possible data loss.");
    ui::print_at(12, 1, "2. ALWAYS exit from QUILLBASE by using the \"Quit\" command on the");
    ui::print_at(13, 1, "   Main Menu.");
    ui::print_at(15, 1, "3. NEVER turn off the power to your computer before exiting properly");
    ui::print_at(16, 1, "   from QUILLBASE.");
    ui::place_cursor(18, 1);
    ui::show_overwrite_cursor();
}

void leave_system() {
    db::close_database();
    framework::close_program_files();
    draw_closing_banner();
    shut_down_file_manager();
    framework::make_program_directory_current();
    // Does not return, which is what lets this function be declared noreturn.
    console::end_session(0);
}

}  // namespace qb::qxmain

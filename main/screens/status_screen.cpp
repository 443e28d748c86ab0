/*
 * Draws the session state once and then refreshes only the clock until a key ends the screen. The
 * page is prepared first, since that step corrects the primary index number on which the index
 * list and its pointer depend. The index rows are laid out from the number of indexes, and their
 * function reports which row the pointer belongs to. The key loop alternates between drawing the
 * time and a short sleep, and reads a key only once one is waiting.
 */
#include "main/screens/status_screen.h"

#include <chrono>
#include <string>
#include <thread>

#include "framework/main_menu_return.h"
#include "framework/version.h"
#include "main/logic/path_form.h"
#include "main/logic/status_texts.h"
#include "main/screens/main_menu_texts.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/clock.h"
#include "platform/console/display.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace qb::qxmain {
namespace {

// A mono_marker of "M" gives bright white on black in place of the configured value colour.
ColourPair status_value_colour() {
    return platform::session().mono_marker == "M" ? ColourPair{15, 0} : ui::value_colour();
}

// The value follows directly after the label at the cursor, so labels in one column are padded to
// equal length to line the values up.
void status_line(int row, int column, std::string_view label, std::string_view value) {
    ui::set_colour(ui::screen_normal());
    ui::print_at(row, column, label);
    ui::set_colour(status_value_colour());
    ui::print(value);
}

void draw_left_block() {
    const SessionRecord& s = platform::session();
    status_line(3, 2, "Current Database  : ", s.database.name.view());
    status_line(4, 2, "Records On File   : ", record_count_text(s.database.record_count));
    status_line(6, 2, "View Mode         : ", view_mode_name(s.display_mode));
    status_line(7, 2, "Calc Mode         : ", calc_mode_name(s.calc_mode));
    status_line(8, 2, "Beep Mode         : ", enabled_name(s.beep_mode));
}

void draw_right_block(const std::string& primary_name) {
    const SessionRecord& s = platform::session();
    status_line(3, 40, "Primary Index     : ", primary_name);
    status_line(4, 40,
                "Current Path      : ", shown_location(s.data_drive.view(), s.data_dir.view()));
    status_line(6, 40, "Help Mode         : ", enabled_name(s.help_mode));
    status_line(
        7, 40, "Input Form        : ",
        s.input_form_letter.empty() ? std::string_view("Default") : s.input_form_letter.view());
    status_line(8, 40, "Ram Drive         : ",
                s.ram_drive.empty() ? std::string_view("None") : s.ram_drive.view());
}

// The index rows from row 12, then "Search List"; returns the row of the order in use.
int draw_index_rows() {
    const SessionRecord& s = platform::session();
    const DatabaseState& db = s.database;
    ui::set_colour(ui::screen_normal());
    ui::print_at(10, 2, "Indexes");
    ui::set_colour(status_value_colour());
    ui::print_at(11, 2, "Record Number ");
    // The count is capped at kMaxIndexes, so a larger number in the session cannot lead past the
    // index entries.
    int count = std::min<int>(db.index_count, kMaxIndexes);
    ui::ScreenFields fields = ui::screen_fields();
    ColourPair colour = status_value_colour();
    for (int k = 1; k <= count; ++k) {
        // Entries count from 1 and expression slots from 0: index 2 is on row 13 and takes its
        // expression from slot 1.
        const IndexDef& index = db.indexes[k];
        std::string label = index_row_label(index.name.view(), index.flags);
        ui::set_colour(colour);
        ui::print_at(11 + k, 2, label);
        // The expression starts where the label ends: a label of 20 characters puts it at column
        // 22. It is shown through a window of kIndexExpressionWidth, so a long key does not run on
        // across the screen.
        ui::scr_write_window(fields, 11 + k, 2 + static_cast<int>(label.size()), colour.foreground,
                             colour.background, index_expression(k - 1), 1, kIndexExpressionWidth);
    }
    // Primary index 2 of 3 gives row 13. Number 0, or one above the count, gives row 11, the
    // record-number order.
    int pointer_row = 11 + (db.primary_index <= count ? db.primary_index : 0);
    if (s.search_list_state != 0) {
        ui::set_colour(status_value_colour());
        ui::print_at(12 + count, 2, "Search List");
        // Only state 1 moves the pointer to the search list, which is row 15 with three indexes.
        // Other states except 0 list the row but leave the pointer on the index order.
        if (s.search_list_state == 1) pointer_row = 12 + count;
    }
    return pointer_row;
}

void draw_clock() {
    platform::DateTime when = platform::now();
    ui::set_colour(ui::screen_normal());
    ui::print_at(21, 2, "System Time       : ");
    ui::set_colour(status_value_colour());
    ui::print(clock_text(when.hour, when.minute) + "  ");
}

}  // namespace

void draw_status_page() {
    const SessionRecord& s = platform::session();
    ui::titled_screen("S t a t u s");
    // Has to come before the blocks and index rows, which read the session values it corrects.
    std::string primary_name = prepare_main_menu();
    draw_left_block();
    draw_right_block(primary_name);
    int pointer_row = draw_index_rows();
    ui::set_colour(status_value_colour());
    // Character 16 is the right-pointing triangle of code page 437. Column 1 is free for it
    // because the rows start at column 2.
    ui::print_at(pointer_row, 1, std::string(1, static_cast<char>(16)));
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue  ");
    status_line(19, 2, "QUILLBASE Ver.  : ", framework::kQuillbaseVersion);
    // The date is drawn once with the page, so it does not change if midnight passes while the
    // screen is up.
    status_line(20, 2,
                "System Date       : ", date_text(platform::now(), s.date_separator_field.view()));
}

void show_status_screen() {
    draw_status_page();
    for (;;) {
        // The clock runs until a key is waiting; a short sleep keeps the loop from spinning.  A
        // headless session reads its next scripted key at once (a finished script ends there).
        while (!platform::platform_config().headless && !ui::key_waiting()) {
            draw_clock();
            // Flushed before the sleep, so the new time is visible while the loop waits.
            console::display_flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // In a headless session the loop above is skipped, so this is where the clock gets drawn.
        draw_clock();
        std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) framework::restart_main_menu();
        // Other keys fall through to the next pass, and the clock runs on.
        if (ui::is_f10(key) || ui::is_escape(key)) return;
    }
}

}  // namespace qb::qxmain

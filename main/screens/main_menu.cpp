/*
 * Runs the main menu as an endless cycle: prepare the data, draw the screen, read a choice, carry
 * it out, then prepare again. run_prepared_menu handles one prepared screen and turns the result
 * into a function key action or a menu item, which has to pass its guard before dispatch runs it.
 * The cycle ends only when Database Options asks for the start-up sequence again. The session
 * carries the last choice and the search list state from one round to the next.
 */
#include "main/screens/main_menu.h"

#include <string>

#include "main/logic/menu_tables.h"
#include "main/logic/status_texts.h"
#include "main/screens/database_options.h"
#include "main/screens/format_screen.h"
#include "main/screens/leave_system.h"
#include "main/screens/main_menu_texts.h"
#include "main/screens/screen_parts.h"
#include "main/screens/status_screen.h"
#include "main/screens/sub_menu.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace qb::qxmain {
namespace {

constexpr std::uint16_t kMainMenuFlags =
    ui::kMenuFunctionKeysEnd | ui::kMenuColumns | ui::kMenuInputPosition | ui::kMenuKeepSelection |
    ui::kMenuRowList | ui::kMenuLetters | ui::kMenuBarWidth;  // 1807

// Values and labels each set their own colour, so the two calls can alternate in any order.
void print_value(std::string_view text) {
    ui::set_colour(ui::value_colour());
    ui::print(text);
}

void print_label(int row, int column, std::string_view label) {
    ui::set_colour(ui::screen_normal());
    ui::print_at(row, column, label);
}

void draw_state_lines(const std::string& primary_name) {
    const SessionRecord& s = platform::session();
    print_label(3, 3, "Current Database  : ");
    print_value(s.data_drive.str() + s.database.name.str());
    print_label(4, 3, "Records On File   : ");
    print_value(record_count_text(s.database.record_count));
    print_label(3, 40, "Primary Index : ");
    // While a search list is on, its name takes the place of the primary index.
    print_value(s.search_list_state == 1 ? std::string("Search List") : primary_name);
    print_label(4, 40, "View Mode     : ");
    print_value(view_mode_name(s.display_mode));
}

void draw_items() {
    ui::ScreenFields fields = ui::screen_fields();
    ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    for (const MainMenuItem& item : main_menu_items()) {
        ui::scr_write_initial(fields, item.row, item.column, normal.foreground, normal.background,
                              high.foreground, high.background, item.label);
    }
}

void draw_main_menu(const std::string& primary_name) {
    const SessionRecord& s = platform::session();
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("M A I N   M E N U       ");
    draw_state_lines(primary_name);
    ui::set_colour(ui::rule_colour());
    // Character 205 is the double horizontal line in code page 437, drawn here across all 80
    // columns.
    ui::print_at(6, 1, std::string(80, static_cast<char>(205)));
    draw_items();
    // The list's size and the F3 legend below appear under the same condition that F3 is accepted
    // under in run_prepared_menu; change them together.
    if (s.search_list_state == 1) {
        ui::set_colour(ui::screen_highlight());
        ui::print_at(5, 3, "Records in List   : ");
        print_value(std::to_string(search_list_count()));
    }
    ui::rule_line();
    ui::locate(25, 1);
    ui::key_legend("F1", "Show Database Format   ");
    ui::key_legend("F2", "Status    ");
    if (s.search_list_state == 1) ui::key_legend("F3", "Turn off Search List  ");
}

// Describes to the menu code the items that draw_items has already put on the screen. Labels are
// placed by each item's own row and column, while the positions here are given separately, so
// moving an item means checking both.
ui::MenuSpec main_menu_spec() {
    ui::MenuSpec spec;
    spec.first_row = 8;
    spec.first_column = 10;
    spec.column_step = 36;
    spec.items_per_column = kMainMenuPerColumn;
    spec.item_count = kMainMenuItems;
    for (const MainMenuItem& item : main_menu_items()) {
        // Each row number is stored as one character code, in item order, and the help lines
        // follow the same order.
        spec.row_list += static_cast<char>(item.row);
        spec.help_lines.emplace_back(item.help);
    }
    spec.bar_width = 21;
    spec.input_row = 21;
    spec.input_column = 25;
    spec.letters = std::string(kMainMenuLetters);
    spec.flags = kMainMenuFlags;
    // The bar starts on the item chosen last, even after another screen was shown in between.
    spec.selection = platform::session().last_menu_choice;
    return spec;
}

// The item a menu result chose, or -1.
int chosen_item(const ui::MenuResult& result) {
    // Turns either form of answer into an index from 0. A letter counts by its place in
    // kMainMenuLetters, in upper or lower case; failing that, the choice number counts from 1, so
    // 3 gives index 2. With neither, the result is -1 and the caller reads the menu again.
    if (result.choice.size() == 1) {
        const char letter = upper(result.choice[0]);
        std::size_t at = kMainMenuLetters.find(letter);
        if (at != std::string_view::npos) return static_cast<int>(at);
    }
    if (result.choice_number > 0) return result.choice_number - 1;
    return -1;
}

// What happens after a dispatch: prepare the main menu afresh, or restart the start-up.
enum class AfterItem { prepare, restart };

// Runs the chosen item to its end. Only Database Options can ask for a restart; the sub-menus come
// back to a freshly prepared main menu.
AfterItem dispatch(const MainMenuItem& item) {
    switch (item.action) {
        case MainAction::start_module:
            start_table_module(item.start);
            return AfterItem::prepare;
        case MainAction::print_menu:
            run_sub_menu(print_options_menu());
            return AfterItem::prepare;
        case MainAction::global_menu:
            run_sub_menu(global_update_menu());
            return AfterItem::prepare;
        case MainAction::utilities_menu:
            run_sub_menu(utilities_menu());
            return AfterItem::prepare;
        case MainAction::transfer_menu:
            run_sub_menu(transfer_data_menu());
            return AfterItem::prepare;
        case MainAction::relational_menu:
            run_sub_menu(relational_menu());
            return AfterItem::prepare;
        case MainAction::database_options:
            return run_database_options() == Flow::restart ? AfterItem::restart
                                                           : AfterItem::prepare;
        case MainAction::quit:
            // Needs no return or break, because leave_system never comes back.
            leave_system();
    }
    return AfterItem::prepare;
}

// Runs the menu until the screen must be prepared again (returns false) or the start-up
// sequence restarts (returns true).
bool run_prepared_menu(const std::string& primary_name) {
    SessionRecord& s = platform::session();
    ui::MenuSpec spec = main_menu_spec();
    for (;;) {
        ui::MenuResult result = run_menu(spec);
        // Stored on each pass, before the key is examined, so that function keys and refused items
        // keep the bar's place as well.
        s.last_menu_choice = static_cast<std::int16_t>(result.selection);
        spec.selection = result.selection;
        if (ui::is_key(result.key, s.keys.f[1])) {
            show_database_format();
            return false;
        }
        if (ui::is_key(result.key, s.keys.f[2])) {
            show_status_screen();
            return false;
        }
        if (ui::is_key(result.key, s.keys.f[3]) && s.search_list_state == 1) {
            // Leaving for a fresh preparation is what brings the new state onto the screen, since
            // the index name and the F3 legend were drawn for the old one.
            s.search_list_state = -1;
            s.database.primary_index = 0;
            return false;
        }
        int index = chosen_item(result);
        if (index < 0 || index >= kMainMenuItems) continue;
        // Cleared for any valid item, even one that the guard below then refuses.
        database_options_selection() = 0;
        const MainMenuItem& item = main_menu_items()[index];
        // Judges the item by the field and record counts, so that an item which cannot work on the
        // current database is stopped before it starts.
        Guard guard = main_menu_guard(index, s.database.field_count, s.database.record_count);
        if (guard != Guard::none) {
            show_guard_message(guard);
            // Nothing has changed after a refusal, so the screen is redrawn with the same index
            // name and the loop goes on without a new preparation.
            draw_main_menu(primary_name);
            continue;
        }
        AfterItem after = dispatch(item);
        if (after == AfterItem::restart) return true;
        return false;
    }
}

}  // namespace

// Hands out a reference to a single value that lasts as long as the program, so callers can both
// read and set it.
int& database_options_selection() {
    static int selection = 0;
    return selection;
}

Flow run_main_menu() {
    for (;;) {
        // Repeated on every round, because the item just run may have changed what the menu shows.
        std::string primary_name = prepare_main_menu();
        draw_main_menu(primary_name);
        if (run_prepared_menu(primary_name)) return Flow::restart;
    }
}

}  // namespace qb::qxmain

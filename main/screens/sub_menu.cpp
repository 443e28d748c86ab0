/*
 * Runs a small menu from a table: draws the labels, lets the user pick one, checks that the
 * database suits the item and starts its module. The drawing and the selection bar are set up
 * separately, so their rows and column have to agree. Items, help lines and letters are matched by
 * position alone, which means the tables must keep them in the same order.
 */
#include "main/screens/sub_menu.h"

#include <string>
#include <vector>

#include "main/screens/screen_parts.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

constexpr std::uint16_t kSubMenuFlags = ui::kMenuLetters | ui::kMenuBarWidth;  // 1536

ui::MenuSpec sub_menu_spec(const SubMenu& menu) {
    ui::MenuSpec spec;
    // Row 6, step 2 and column 27 repeat the positions used in draw_item_column; changing one side
    // alone would put the bar beside the labels.
    spec.first_row = 6;
    spec.row_step = 2;
    spec.first_column = 27;
    spec.item_count = static_cast<int>(menu.items.size());
    spec.bar_width = menu.bar_width;
    spec.letters = std::string(menu.letters);
    spec.flags = kSubMenuFlags;
    for (const SubMenuItem& item : menu.items) spec.help_lines.emplace_back(item.help);
    return spec;
}

// Turns a menu result into a position in the item list, or -1 when it matches no item.
int chosen_index(const ui::MenuResult& result, std::string_view letters) {
    if (result.choice.size() != 1) {
        // Without a single letter the item number counts, from 1: number 3 gives index 2, while 0
        // or a number beyond the letters gives -1.
        int n = result.choice_number;
        return n > 0 && n <= static_cast<int>(letters.size()) ? n - 1 : -1;
    }
    // The typed letter is raised to upper case, so the table's letters have to be capitals to be
    // found.
    const char letter = upper(result.choice[0]);
    std::size_t at = letters.find(letter);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

void draw_sub_menu(const SubMenu& menu) {
    std::vector<std::string_view> labels;
    for (const SubMenuItem& item : menu.items) labels.push_back(item.label);
    draw_item_column(menu.title, labels.data(), static_cast<int>(labels.size()));
}

// True when the item may start; otherwise its message was shown.
bool item_allowed(const SubMenuItem& item) {
    const DatabaseState& db = platform::session().database;
    // This check is answered here from the session and does not go on to the field and record
    // guards.
    if (item.check == ItemCheck::needs_primary_index) {
        if (db.primary_index > 0) return true;
        notice("The posted Database must be indexed!", false);
        return false;
    }
    Guard guard = sub_menu_guard(item.check, db.field_count, db.record_count);
    show_guard_message(guard);
    return guard == Guard::none;
}

}  // namespace

void draw_item_column(std::string_view title, const std::string_view* labels, int count) {
    ui::titled_screen(title);
    ui::ScreenFields fields = ui::screen_fields();
    ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    for (int i = 0; i < count; ++i) {
        // Item 2 lands on row 10. The second colour pair is for the initial letter, which shows
        // the key to press.
        ui::scr_write_initial(fields, 6 + 2 * i, 27, normal.foreground, normal.background,
                              high.foreground, high.background, labels[i]);
    }
    ui::locate(25, 1);
    ui::key_legend("Esc", "Main Menu");
}

void run_sub_menu(const SubMenu& menu) {
    draw_sub_menu(menu);
    ui::MenuSpec spec = sub_menu_spec(menu);
    for (;;) {
        ui::MenuResult result = run_menu(spec);
        // Without a choice only Esc leaves; other keys go back to the menu.
        if (result.choice.empty()) {
            if (ui::is_escape(result.key)) return;
            continue;
        }
        int index = chosen_index(result, menu.letters);
        if (index < 0) {
            ui::low_buzz();
            continue;
        }
        // The index comes from the letters, so a menu may not have more letters than items.
        const SubMenuItem& item = menu.items[index];
        // A refused item ends the sub-menu too, since its message has overwritten part of the
        // screen.
        if (!item_allowed(item)) return;
        start_table_module(item.start);
        return;
    }
}

}  // namespace qb::qxmain

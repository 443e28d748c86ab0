/*
 * Shows the databases of the data directory a page at a time and returns the name that is picked
 * or typed. run_database_directory loops: draw_list scans and draws, list_spec lays a menu over
 * the drawn names, and the key that ends the menu is tried as a pick, as a first letter, as a
 * paging key and last as a key of the current use. ListState carries the names, the page offset
 * and the open folder between these steps. The menu's selection counts within the page, so the
 * offset must be added to reach a name.
 */
#include "main/screens/database_directory.h"

#include <algorithm>

#include "framework/module_start.h"
#include "main/logic/database_name.h"
#include "main/logic/dbf_peek.h"
#include "main/logic/directory_pages.h"
#include "main/logic/side_files.h"
#include "main/screens/database_options.h"
#include "main/screens/drive_selection.h"
#include "main/screens/leave_system.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

// Differs from kDetailFlags only by kMenuColumns, as the detailed list has a single column. In
// both, a letter ends the menu, which lets the main loop open the typed entry.
constexpr std::uint16_t kBriefFlags = ui::kMenuFunctionKeysEnd | ui::kMenuColumns |
                                      ui::kMenuNoHelpLine | ui::kMenuLetterEnds | ui::kMenuBarWidth;
constexpr std::uint16_t kDetailFlags =
    ui::kMenuFunctionKeysEnd | ui::kMenuNoHelpLine | ui::kMenuLetterEnds | ui::kMenuBarWidth;

// offset is the index in names of the first name on the page. The folder stays open after a scan
// because the detailed rows read file headers through it; rescan replaces folder and names
// together so that they always match.
struct ListState {
    DirectoryUse use = DirectoryUse::select;
    bool detail = false;
    int offset = 0;
    std::vector<std::string> names;
    std::unique_ptr<DataFolder> folder;
};

std::string_view title_of(DirectoryUse use) {
    return use == DirectoryUse::erase ? "E r a s e   D a t a b a s e"
                                      : "D a t a b a s e     D i r e c t o r y";
}

void rescan(ListState& list) {
    const SessionRecord& s = platform::session();
    list.folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    list.names = scan_database_names(*list.folder);
    // Files may have gone since the last scan, so the offset goes back page by page until it lies
    // inside the list. With 108 names left, an offset of 108 becomes 0. An empty list ends at 0
    // too.
    int size = directory_page_size(list.detail);
    int count = static_cast<int>(list.names.size());
    while (list.offset > 0 && list.offset >= count) list.offset = page_back(list.offset, size);
}

void draw_detail_row(ListState& list, int k, const std::string& name) {
    CellPosition at = directory_position(true, k);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(at.row, at.column, name);
    std::string head;
    DbfPeek peek;
    // A failed read leaves peek as it was constructed, and detail_texts still supplies something
    // to show. A file that is merely short is passed on, and peek_dbf_header judges its length.
    if (list.folder->read_head(name + ".DBF", kDbfPeekBytes, &head) == 0) {
        peek = peek_dbf_header({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
    }
    DetailTexts texts = detail_texts(peek);
    ui::set_colour(texts.is_warning ? ui::message_normal() : ui::screen_normal());
    ui::print_at(at.row, 29, texts.count);
    if (!texts.last_update.empty()) ui::print_at(at.row, 47, texts.last_update);
}

void draw_names(ListState& list) {
    int size = directory_page_size(list.detail);
    int count = static_cast<int>(list.names.size());
    if (count == 0) {
        ui::set_colour(ui::message_highlight());
        ui::print_at(6, 1, "No Databases on drive " + platform::session().data_drive.str());
        return;
    }
    if (list.detail) {
        ui::set_colour(ui::screen_normal());
        ui::print_at(4, 10, "Database           Record count    Last modified");
    }
    int shown = names_on_page(count, list.offset, size);
    // k is the cell on the page and offset + k the name in the list; names_on_page stops the loop
    // at the end of a short last page.
    for (int k = 0; k < shown; ++k) {
        const std::string& name = list.names[list.offset + k];
        if (list.detail) {
            draw_detail_row(list, k, name);
        } else {
            CellPosition at = directory_position(false, k);
            ui::set_colour(ui::screen_highlight());
            ui::print_at(at.row, at.column, name);
        }
    }
}

// Names only the keys that act at this moment: the paging keys when there is a page to go to, and
// the function keys for import, path, create and DOS for selection alone.
void draw_legends(const ListState& list) {
    int size = directory_page_size(list.detail);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    ui::locate(24, 1);
    if (has_page_before(list.offset)) ui::key_legend("PgUp", "page back    ");
    if (has_page_after(static_cast<int>(list.names.size()), list.offset, size)) {
        ui::key_legend("PgDn", "page ahead");
    }
    ui::locate(25, 1);
    if (list.use == DirectoryUse::select) {
        ui::key_legend("F3", "Import    ");
        ui::key_legend("F4", "Change Drive/Path    ");
        ui::key_legend("F5", "Create Database    ");
    }
    ui::key_legend("F8", list.detail ? "Detail off    " : "Detail on     ");
    if (list.use == DirectoryUse::select) ui::key_legend("F9", "DOS");
}

// Only the brief list scans the directory. The detailed one reuses the names and folder of the
// last scan and clears rows 2 to 20 under the standing title. This works because ListState starts
// out brief, so a scan has always come first, and because selection_key goes back to brief after
// another screen.
void draw_list(ListState& list) {
    if (list.detail) {
        ui::set_colour(ui::screen_normal());
        for (int row = 2; row <= 20; ++row) ui::clear_line(row);
    } else {
        rescan(list);
        ui::titled_screen(title_of(list.use));
    }
    draw_names(list);
    draw_legends(list);
}

ui::MenuSpec list_spec(const ListState& list, int selection) {
    ui::MenuSpec spec;
    int size = directory_page_size(list.detail);
    spec.item_count = names_on_page(static_cast<int>(list.names.size()), list.offset, size);
    spec.bar_width = 8;
    if (list.detail) {
        // The menu places its bar by these numbers and the names are placed by directory_position,
        // so the two must agree: cell 0 is at row 5, column 10 here and at row 3, column 1 in the
        // brief list.
        spec.first_row = 5;
        spec.first_column = 10;
        spec.flags = kDetailFlags;
    } else {
        spec.first_row = 3;
        spec.first_column = 1;
        spec.items_per_column = kBriefRowsPerColumn;
        spec.column_step = kBriefColumnStep;
        spec.flags = kBriefFlags;
    }
    spec.flags |= ui::kMenuKeepSelection;
    // The selection may come from a fuller page: with 109 names, moving from cell 50 to the last
    // page leaves one item and so selection 0. The inner max keeps the upper bound from falling to
    // -1 on an empty list.
    spec.selection = std::clamp(selection, 0, std::max(spec.item_count - 1, 0));
    return spec;
}

bool is_listed(const ListState& list, const std::string& name) {
    return std::find(list.names.begin(), list.names.end(), name) != list.names.end();
}

// Typed entry after a letter: returns the listed name, or "" when the entry was left.
std::string typed_entry(const ListState& list, const std::string& letter) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    ui::set_colour(ui::bar_colour());
    ui::print_at(24, 1, std::string(1, static_cast<char>(221)));
    // The letter that opened the entry becomes its first character, so it need not be typed again.
    std::string initial = letter;
    int start = 1;
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::locate(24, 2);
        ui::FieldEntry entry = ui::enter_field(8, initial, start);
        // Any other key leaves the entry, and so does a text that yields no name.
        bool accept = entry.key == std::string(1, '\r') || ui::is_f10(entry.key);
        std::string name = typed_database_name(entry.text);
        if (!accept || name.empty()) {
            ui::set_colour(ui::screen_normal());
            ui::print_at(24, 1, std::string(9, ' '));
            return {};
        }
        // Only listed names are returned. Anything else beeps and comes back for correction with
        // the typed text kept.
        if (is_listed(list, name)) return name;
        ui::beep();
        initial = entry.text;
        start = 0;
    }
}

// Gives a capital for a single letter key and "" for the rest, digits included, which then go on
// to the paging and function keys.
std::string upper_letter(const std::string& key) {
    if (key.size() != 1) return {};
    const char c = upper(key[0]);
    return c >= 'A' && c <= 'Z' ? std::string(1, c) : std::string();
}

// Keys of the selection list that leave it or change the location.  Returns true when the list
// must be scanned and drawn afresh; after another screen it starts over, brief, on page one.
bool selection_key(ListState& list, const std::string& key, DirectoryChoice* done) {
    const SessionRecord& s = platform::session();
    bool other_screen = true;
    if (ui::is_key(key, s.keys.f[3])) {
        start_table_module({"QXIMPORT", 0, framework::kStartDisk});
    } else if (ui::is_key(key, s.keys.f[5])) {
        start_table_module({"QXCREATE", 0, framework::kDesignDisk});
    } else if (ui::is_key(key, s.keys.f[4])) {
        select_drive_and_path();
    } else if (ui::is_key(key, s.keys.f[9])) {
        leave_system();
    } else if (ui::is_escape(key) && !previous_database().empty()) {
        *done = {true, previous_database()};
        other_screen = false;
    } else {
        // Esc arrives here as well when no previous database is known, since there is nothing to
        // return to.
        ui::low_buzz();
        other_screen = false;
    }
    if (other_screen) {
        // The other screen may have changed the drive, the path or the files. Going back to brief
        // makes draw_list scan again, so no old name or folder is used.
        list.detail = false;
        list.offset = 0;
    }
    return other_screen;
}

// PgUp, PgDn and F8; true when the list is to be drawn again.
bool paging_key(ListState& list, const std::string& key, int* selection) {
    const SessionRecord& s = platform::session();
    int size = directory_page_size(list.detail);
    int count = static_cast<int>(list.names.size());
    if (ui::is_key(key, s.keys.page_up)) {
        list.offset = page_back(list.offset, size);
    } else if (ui::is_key(key, s.keys.page_down)) {
        // On the last page the offset stays as it is; the key still counts as handled.
        list.offset = page_ahead(count, list.offset, size);
    } else if (ui::is_key(key, s.keys.f[8])) {
        // The page sizes differ, 108 against 16, so an offset from one view need not start a page
        // in the other.
        list.detail = !list.detail;
        list.offset = 0;
        *selection = 0;
    } else {
        return false;
    }
    return true;
}

}  // namespace

DirectoryChoice run_database_directory(DirectoryUse use) {
    SessionRecord& s = platform::session();
    ListState list;
    list.use = use;
    if (use == DirectoryUse::select) {
        clear_default_letters();
        s.handover_code = 0;
    }
    int selection = 0;
    bool redraw = true;
    for (;;) {
        if (redraw) draw_list(list);
        ui::MenuSpec spec = list_spec(list, selection);
        ui::MenuResult result = run_menu(spec);
        selection = result.selection;
        const std::string& key = result.key;
        // choice_number counts from 1, and 0 means that no item was chosen. F10 takes the name
        // under the bar.
        bool picked = !result.choice.empty() && result.choice_number > 0;
        if (ui::is_f10(key) || picked) {
            // An empty list has nothing to return, so the key is ignored and the screen left as it
            // is.
            if (spec.item_count > 0) return {true, list.names[list.offset + selection]};
            redraw = false;
            continue;
        }
        std::string letter = upper_letter(key);
        if (!letter.empty() && !list.names.empty()) {
            std::string name = typed_entry(list, letter);
            if (!name.empty()) return {true, name};
            // The typed entry cleared rows 24 and 25; the names above are untouched and need no
            // redraw.
            draw_legends(list);
            redraw = false;
            continue;
        }
        if (paging_key(list, key, &selection)) {
            redraw = true;
        } else if (use == DirectoryUse::erase) {
            // The empty result has chosen false, which tells the caller that nothing was picked.
            if (ui::is_escape(key)) return {};
            ui::beep();
            redraw = false;
        } else {
            DirectoryChoice done;
            redraw = selection_key(list, key, &done);
            if (done.chosen) return done;
        }
    }
}

}  // namespace qb::qxmain

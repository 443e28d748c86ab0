/*
 * Runs the Database Options menu and the change to another database. run_database_options draws
 * the menu, turns the answer into an index of the option table and carries out that item's action,
 * and its Flow result tells the caller whether to restart or show the main menu. select_a_database
 * closes the open database, and also serves when the current one has been erased. It leaves the
 * old name in previous_database, which the directory screen reads when Esc is pressed.
 */
#include "main/screens/database_options.h"

#include <string>
#include <vector>

#include "db/database_open.h"
#include "framework/main_menu_return.h"
#include "main/logic/menu_tables.h"
#include "main/logic/side_files.h"
#include "main/screens/erase_database.h"
#include "main/screens/main_menu.h"
#include "main/screens/rename_database.h"
#include "main/screens/screen_parts.h"
#include "main/screens/sub_menu.h"
#include "main/screens/system_calls.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

constexpr std::uint16_t kOptionsFlags =
    ui::kMenuKeepSelection | ui::kMenuLetters | ui::kMenuBarWidth;

// Built anew for each round of the menu, so the bar stands on the option that was last chosen.
ui::MenuSpec options_spec() {
    ui::MenuSpec spec;
    spec.first_row = 6;
    spec.row_step = 2;
    spec.first_column = 27;
    spec.item_count = static_cast<int>(database_option_items().size());
    spec.bar_width = 30;
    spec.letters = std::string(kDatabaseOptionLetters);
    spec.flags = kOptionsFlags;
    spec.selection = database_options_selection();
    for (const DatabaseOptionItem& item : database_option_items()) {
        spec.help_lines.emplace_back(item.help);
    }
    return spec;
}

void draw_options() {
    std::vector<std::string_view> labels;
    for (const DatabaseOptionItem& item : database_option_items()) labels.push_back(item.label);
    draw_item_column("D a t a b a s e   O p t i o n s", labels.data(),
                     static_cast<int>(labels.size()));
}

// A letter is looked up first; without a match the item number decides. That number counts from 1,
// so 0 becomes -1, which the caller turns down.
int chosen_option(const ui::MenuResult& result) {
    if (result.choice.size() == 1) {
        const char letter = upper(result.choice[0]);
        std::size_t at = kDatabaseOptionLetters.find(letter);
        if (at != std::string_view::npos) return static_cast<int>(at);
    }
    return result.choice_number - 1;
}

// Opens the folder afresh at each call, so a disk changed between two calls is noticed.
bool data_file_present() {
    const SessionRecord& s = platform::session();
    std::unique_ptr<DataFolder> folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    return folder->exists(s.database.name.str() + ".DBF");
}

// On a floppy drive the data disk may have been taken out while the database was open: ask for
// it back before the database is closed.  Returns true when the disk had to be re-inserted.
bool ask_for_open_data_disk() {
    const SessionRecord& s = platform::session();
    // The empty drive is ruled out before its first byte is read. Drives A and B go on to the disk
    // check, C and later return at once.
    if (s.database.name.empty() || s.data_drive.empty() || s.data_drive.bytes[0] >= 'C') {
        return false;
    }
    bool asked = false;
    while (!data_file_present()) {
        asked = true;
        std::string name = s.database.name.str();
        ui::titled_screen("E r r o r");
        ui::set_colour(ui::message_highlight());
        ui::print_at(6, 1, "Database " + name + " is still open");
        ui::print_at(8, 1, "Re-insert the data disk that contains database " + name);
        ui::locate(24, 1);
        // Enter goes round the loop and looks for the file again, so the wrong disk brings the
        // message back.
        if (ui::press_enter() == ui::PromptEnd::escape)
            framework::return_to_main_menu(framework::LoadingTitle::main_program);
    }
    return asked;
}

}  // namespace

// Lives as long as the program and is handed out by reference: select_a_database writes it, the
// directory's key handling reads it. An empty name means there is no database to go back to.
std::string& previous_database() {
    static std::string name;
    return name;
}

Flow select_a_database() {
    SessionRecord& s = platform::session();
    s.handover_code = 0;
    // The order matters. The name is saved before it is cleared, the data disk is asked for while
    // the name still tells which file to look for, and the database is closed only once that file
    // is there.
    previous_database() = s.database.name.str();
    bool reinserted = ask_for_open_data_disk();
    db::close_database();
    // Shown only when the old disk had to go back in, because the user then has to change disks
    // once more.
    if (reinserted) notice("You may now insert the new data disk", false);
    s.database.name.clear();
    s.handover_code = 0;
    return Flow::restart;
}

Flow run_database_options() {
    for (;;) {
        draw_options();
        ui::MenuSpec spec = options_spec();
        ui::MenuResult result = run_menu(spec);
        if (result.choice.empty()) return Flow::main_menu;
        int index = chosen_option(result);
        // Catches the -1 from chosen_option as well as a number past the table, before the index
        // is used.
        if (index < 0 || index >= static_cast<int>(database_option_items().size())) {
            ui::low_buzz();
            continue;
        }
        // Stored before the action runs, so the choice is remembered even if the action does not
        // come back here.
        database_options_selection() = index;
        const DatabaseOptionItem& item = database_option_items()[index];
        switch (item.action) {
            case DatabaseAction::select:
                return select_a_database();
            case DatabaseAction::start_module:
                start_table_module(item.start);
                return Flow::main_menu;
            case DatabaseAction::erase:
                switch (erase_a_database()) {
                    case EraseEnd::current_erased:
                        return select_a_database();
                    case EraseEnd::main_menu:
                        return Flow::main_menu;
                    case EraseEnd::reopen:
                        // Restarts without going through select_a_database, so the session's
                        // database name is not cleared here.
                        return Flow::restart;
                    case EraseEnd::options:
                        // Inside the two switches, continue belongs to the outer loop: the menu is
                        // drawn again.
                        continue;
                }
                continue;
            case DatabaseAction::rename:
                return rename_current_database();
        }
    }
}

}  // namespace qb::qxmain

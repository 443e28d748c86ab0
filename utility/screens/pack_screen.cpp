// QXCOPY option 6, Pack Database: removes the records marked deleted, compacts the memo file
// and rebuilds the indexes, through the crash-safe rewrite of restructure.h.
#include "platform/session.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "utility/screens/current_database.h"
#include "utility/screens/utility_screens.h"

namespace qb::utility {

// Asks both questions while the database is still open, then closes it, packs it and shows the
// counts. Every path ends in back_to_main_menu, with a reopen only once the database has been
// released.
void run_pack_option() {
    const SessionRecord& s = platform::session();
    const DatabaseLocation db = current_location();
    transfer::transfer_frame("P a c k   D a t a b a s e");
    if (db.folder.empty() || db.name.empty()) {
        show_message("No database is open");
        back_to_main_menu(false);
    }
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1, "Database : ");
    ui::set_colour(ui::value_colour());
    ui::print(s.data_drive.str() + db.name);
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Pack removes the records marked as deleted, compacts the memo file and");
    ui::print_at(7, 1,
                 "rebuilds the indexes.  The old files are kept as " + db.name + ".BAK, " +
                     db.name + ".TBK and");
    ui::print_at(8, 1, "each index as its name with .NBK, unless you say No below.");
    ui::print_at(10, 1, "Pack the database?        ");
    char answer = ui::ask_yes_no("");
    if (answer != ui::kAnswerYes) back_to_main_menu(false);
    ui::print_at(11, 1, "Keep a backup of the old files?  ");
    answer = ui::ask_yes_no("Y");
    // The answer has three outcomes here: Yes packs with a backup, No packs without one, and Esc
    // gives up the pack. Testing only for Yes would turn Esc into a pack without a backup.
    if (answer == ui::kAnswerEscape) back_to_main_menu(false);
    RestructureOptions options;
    options.keep_backup = answer == ui::kAnswerYes;
    // Progress is drawn on row 14, which is cleared after the pack and then used for the record
    // counts.
    options.progress = rewrite_progress(14);
    // The files must be closed in the file manager before pack_database replaces them. From here
    // on, leaving has to ask for a reopen, on failure as well.
    release_database();
    RestructureResult result;
    const engine::Status status = pack_database(db, options, &result);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(14);
    if (!status.ok()) {
        show_message("Not packed: " + status.message + "; the database is as it was");
        back_to_main_menu(true);
    }
    ui::set_colour(ui::screen_highlight());
    ui::print_at(14, 1,
                 "Records before : " + std::to_string(result.records_before) +
                     "   after : " + std::to_string(result.records_after));
    int row = 15;
    for (const std::string& n : result.indexes_rebuilt)
        ui::print_at(row++, 1, "Rebuilt index " + n);
    // Dropped names continue below the rebuilt ones and stop after row 21, leaving the bottom rows
    // for the Enter prompt; names beyond that are not shown.
    for (const std::string& n : result.indexes_dropped)
        if (row < 22) ui::print_at(row++, 1, "Dropped from the index list: " + n);
    ui::set_colour(ui::screen_normal());
    ui::locate(24, 1);
    ui::press_enter();
    back_to_main_menu(true);
}

}  // namespace qb::utility

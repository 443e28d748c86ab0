/*
 * Turns the session's data drive and directory into a host folder, and gives the utility screens
 * the steps around a rewrite: closing the database, reporting progress or a message, and leaving
 * for the main menu. A screen takes its location first, calls release_database before files are
 * changed, and ends in back_to_main_menu, passing true once the database has been closed.
 */
#include "utility/screens/current_database.h"

#include "db/database_open.h"
#include "framework/main_menu_return.h"
#include "platform/dos_files.h"
#include "platform/session.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"

namespace qb::utility {

DatabaseLocation location_named(const std::string& name) {
    const SessionRecord& s = platform::session();
    std::string host;
    int error = 0;
    // X.DBF only gives the resolver a file name to work on; everything from the last slash is cut
    // off again, so /data/X.DBF leaves /data. If resolving fails, the folder stays empty and
    // callers treat that as no open database.
    const std::string dos = s.data_drive.str() + s.data_dir.str() + "X.DBF";
    DatabaseLocation db{"", name};
    if (platform::resolve_dos_path(dos, true, &host, &error) && error == 0) {
        const std::size_t slash = host.rfind('/');
        if (slash != std::string::npos) db.folder = host.substr(0, slash);
    }
    return db;
}

DatabaseLocation current_location() {
    return location_named(platform::session().database.name.str());
}

void release_database() {
    db::close_database();
}

void back_to_main_menu(bool reopen) {
    transfer::leave_transfer(reopen);
}

std::function<void(const std::string&, std::uint32_t, std::uint32_t)> rewrite_progress(int row) {
    // The row is captured by value because the callback outlives this call. Clearing the row first
    // removes the tail of a longer earlier text. With total 0 the phase stands alone; done 5 of
    // total 20 adds " 5 of 20".
    return [row](const std::string& phase, std::uint32_t done, std::uint32_t total) {
        ui::set_colour(ui::screen_normal());
        ui::clear_line(row);
        ui::print_at(
            row, 1,
            phase + (total > 0 ? " " + std::to_string(done) + " of " + std::to_string(total)
                               : std::string()));
    };
}

void show_message(std::string_view text) {
    transfer::show_problem(text);
}

}  // namespace qb::utility

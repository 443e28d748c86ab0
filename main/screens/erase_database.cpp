#include "main/screens/erase_database.h"

#include <string>
#include <vector>

#include "db/database_open.h"
#include "framework/error_report.h"
#include "framework/settings_files.h"
#include "main/logic/side_files.h"
#include "main/screens/database_directory.h"
#include "main/screens/screen_parts.h"
#include "main/screens/system_calls.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

// 'Y', 'N', or Esc (ui::kAnswerEscape).
char confirm_erase(const std::string& name) {
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        ui::clear_line(25);
        ui::print_at(24, 1, "Erase Database       : ");
        ui::set_colour(ui::screen_highlight());
        ui::print(name);
        ui::set_colour(ui::screen_normal());
        ui::print_at(25, 1, "Are You Sure?  [Y/N] : ");
        ui::FieldEntry entry = ui::enter_field(1, "");
        if (ui::is_escape(entry.key)) return ui::kAnswerEscape;
        const char answer = entry.text.empty() ? ' ' : upper(entry.text[0]);
        if (answer == 'Y' || answer == 'N') return answer;
        ui::beep();
    }
}

std::vector<std::string> listed_indexes(DataFolder& folder, const std::string& name) {
    std::string bytes;
    if (folder.read_head(name + ".DRF", framework::kSettingsRecordBytes, &bytes) != 0) return {};
    framework::DrfRecord drf =
        framework::decode_drf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return {drf.index_names.begin(), drf.index_names.end()};
}

// The current database is closed completely before its files go: the file manager must not keep
// writing into files that are being deleted.
void forget_current_database() {
    SessionRecord& s = platform::session();
    db::close_database();
    s.database.name.clear();
    s.database.index_count = 0;
    s.handover_code = 0;
    clear_default_letters();
}

// The drive or folder refused: nothing (or not the data file) went, and the user is told so.
void report_not_erased(const std::string& name, int error) {
    ui::beep();
    notice("Database " + name + " could not be erased: " + framework::error_message(error, 0),
           true);
}

}  // namespace

EraseEnd erase_a_database() {
    const SessionRecord& s = platform::session();
    std::unique_ptr<DataFolder> folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    if (scan_database_names(*folder).empty()) return EraseEnd::options;
    DirectoryChoice choice = run_database_directory(DirectoryUse::erase);
    if (!choice.chosen) return EraseEnd::options;
    char answer = confirm_erase(choice.name);
    if (answer != 'Y') return EraseEnd::main_menu;
    // A drive that takes no changes is found out before the database is closed, so it stays
    // open as it was.
    if (int error = folder->can_change(); error != 0) {
        report_not_erased(choice.name, error);
        return EraseEnd::main_menu;
    }
    bool current = choice.name == s.database.name.view();
    if (current) forget_current_database();
    // Files another session works on are not taken from under it.
    if (folder->in_use_elsewhere(choice.name + ".DBF")) {
        ui::beep();
        notice("Database " + choice.name + " is open in another session: not erased", true);
        if (!current) return EraseEnd::main_menu;
        platform::session().database.name = choice.name;
        return EraseEnd::reopen;
    }
    ui::titled_screen("E r a s i n g   F i l e s");
    folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    if (int error =
            erase_database_files(*folder, choice.name, listed_indexes(*folder, choice.name));
        error != 0) {
        report_not_erased(choice.name, error);
        if (!current) return EraseEnd::main_menu;
        platform::session().database.name = choice.name;
        return EraseEnd::reopen;
    }
    if (!current) return EraseEnd::options;
    notice("You erased the current Database!", true);
    return EraseEnd::current_erased;
}

}  // namespace qb::qxmain

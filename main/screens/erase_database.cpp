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
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/sound.h"

namespace qb::qxmain {
namespace {

// 'Y', 'N', or Esc (27).
char confirm_erase(const std::string& name) {
    for (;;) {
        set_colour(screen_normal());
        clear_line(24);
        clear_line(25);
        print_at(24, 1, "Erase Database       : ");
        set_colour(screen_highlight());
        print(name);
        set_colour(screen_normal());
        print_at(25, 1, "Are You Sure?  [Y/N] : ");
        FieldEntry entry = enter_field(1, "");
        if (entry.key == std::string(1, 27)) return 27;
        char answer = entry.text.empty() ? ' ' : entry.text[0];
        if (answer >= 'a' && answer <= 'z') answer = static_cast<char>(answer - 'a' + 'A');
        if (answer == 'Y' || answer == 'N') return answer;
        beep();
    }
}

std::vector<std::string> listed_indexes(DataFolder& folder, const std::string& name) {
    std::string bytes;
    if (folder.read_head(name + ".DRF", kSettingsRecordBytes, &bytes) != 0) return {};
    DrfRecord drf = decode_drf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return {drf.index_names.begin(), drf.index_names.end()};
}

// The current database is closed completely before its files go: the file manager must not keep
// writing into files that are being deleted.
void forget_current_database() {
    SessionRecord& s = session();
    close_database();
    s.database.name.clear();
    s.database.index_count = 0;
    s.handover_code = 0;
    clear_default_letters();
}

// The drive or folder refused: nothing (or not the data file) went, and the user is told so.
void report_not_erased(const std::string& name, int error) {
    beep();
    notice("Database " + name + " could not be erased: " + error_message(error, 0), true);
}

}  // namespace

EraseEnd erase_a_database() {
    const SessionRecord& s = session();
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
    plain_screen("E r a s i n g   F i l e s");
    folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    if (int error =
            erase_database_files(*folder, choice.name, listed_indexes(*folder, choice.name));
        error != 0) {
        report_not_erased(choice.name, error);
        if (!current) return EraseEnd::main_menu;
        session().database.name = choice.name;
        return EraseEnd::reopen;
    }
    if (!current) return EraseEnd::options;
    notice("You erased the current Database!", true);
    return EraseEnd::current_erased;
}

}  // namespace qb::qxmain

/*
 * Holds what the transfer screens share: the frame, the menus, name entry, problem messages, path
 * resolution, the progress line and the way back to the main menu. The prompts report Esc through
 * their return value, -1 or false, and leave it to the caller where to go next. Names are trimmed
 * and put in capitals on entry, then completed from the session's data drive and folder before
 * being resolved to host paths. Functions that can fail with a reason return it as text, where
 * empty means success.
 */
#include "transfer/screens/transfer_screens.h"

#include <sys/stat.h>

#include "framework/main_menu_return.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::transfer {
namespace {

// Limits drawing only. The keyboard is still looked at on each call, so Esc does not wait for the
// next multiple of 256.
constexpr std::uint32_t kProgressStep = 256;

// Changes only a to z; accented letters and other bytes pass through as they are.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Trims blanks only, and keeps those inside the text. Text of nothing but blanks gives an empty
// string.
std::string upper_trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const std::size_t last = text.find_last_not_of(' ');
    std::string out(text.substr(first, last - first + 1));
    for (char& c : out) c = upper(c);
    return out;
}

}  // namespace

void transfer_frame(std::string_view title) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar(title);
    ui::rule_line();
    ui::locate(25, 1);
    ui::key_legend("Esc", "Main Menu");
    ui::set_colour(ui::screen_normal());
}

int letter_menu(std::string_view title, const std::vector<std::string>& labels,
                const std::vector<std::string>& help_lines) {
    transfer_frame(title);
    ui::ScreenFields fields = ui::screen_fields();
    const ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    std::string letters;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Rows 6, 8, 10 and column 27 are repeated in the MenuSpec below. Both must change
        // together, or the bar would not lie on the labels.
        ui::scr_write_initial(fields, 6 + 2 * static_cast<int>(i), 27, normal.foreground,
                              normal.background, high.foreground, high.background, labels[i]);
        // Labels must not be empty, and should start with different letters, since the search
        // below takes the first match. The export formats give "CSD", so D selects position 2.
        letters.push_back(upper(labels[i][0]));
        widest = std::max(widest, labels[i].size());
    }
    ui::MenuSpec spec;
    spec.first_row = 6;
    spec.row_step = 2;
    spec.first_column = 27;
    spec.item_count = static_cast<int>(labels.size());
    spec.bar_width = static_cast<int>(widest);
    spec.letters = letters;
    spec.flags = ui::kMenuLetters | ui::kMenuBarWidth;
    spec.help_lines = help_lines;
    for (;;) {
        const ui::MenuResult result = ui::run_menu(spec);
        if (ui::is_escape(result.key) && result.choice.empty()) return -1;
        // The menu counts from 1, while callers use the result as a position from 0.
        if (result.choice_number > 0) return result.choice_number - 1;
        if (result.choice.size() == 1) {
            const std::size_t at = letters.find(upper(result.choice[0]));
            if (at != std::string::npos) return static_cast<int>(at);
        }
    }
}

// Shows the options side by side on one row and returns the chosen position, or -1 on Esc. The
// whole row is redrawn after each key, and initial must be a valid position.
int choose(int row, std::string_view label, const std::vector<std::string>& options, int initial) {
    const SessionRecord& s = platform::session();
    int selected = initial;
    for (;;) {
        ui::set_colour(ui::screen_normal());
        ui::clear_line(row);
        ui::print_at(row, 1, label);
        int column = static_cast<int>(label.size()) + 1;
        for (int i = 0; i < static_cast<int>(options.size()); ++i) {
            ui::set_colour(i == selected ? ui::bar_colour() : ui::screen_normal());
            ui::print_at(row, column, " " + options[static_cast<std::size_t>(i)] + " ");
            // Two blanks around the option and one between options: "Comma" takes 5 + 3 = 8
            // columns.
            column += static_cast<int>(options[static_cast<std::size_t>(i)].size()) + 3;
        }
        ui::set_colour(ui::screen_normal());
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) ui::leave_by_main_menu_key();
        if (ui::is_escape(key)) return -1;
        if (ui::is_f10(key) || key == "\r") return selected;
        const int count = static_cast<int>(options.size());
        if (ui::is_key(key, s.keys.right) || key == " ") {
            selected = (selected + 1) % count;
            continue;
        }
        if (ui::is_key(key, s.keys.left)) {
            // Adding count first keeps the value from going negative: with four options, left from
            // position 0 gives (0 + 4 - 1) % 4 = 3.
            selected = (selected + count - 1) % count;
            continue;
        }
        bool picked = false;
        if (key.size() == 1) {
            for (int i = 0; i < count; ++i) {
                const char first = options[static_cast<std::size_t>(i)][0];
                // A letter only moves the bar to the first option that starts with it; Enter or
                // F10 still has to confirm.
                if (upper(key[0]) == upper(first)) {
                    selected = i;
                    picked = true;
                    break;
                }
            }
        }
        if (!picked) ui::low_buzz();
    }
}

bool enter_name(int row, std::string_view label, int width, std::string_view initial,
                std::string* text) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(row);
    ui::print_at(row, 1, label);
    ui::locate(row, static_cast<int>(label.size()) + 1);
    const ui::FieldEntry entry = ui::enter_field_until_done(width, initial);
    // On Esc the caller's text stays untouched. It is written only after the entry has finished,
    // which is why callers may pass the same string as both the initial value and the result.
    if (ui::is_escape(entry.key)) return false;
    *text = upper_trimmed(entry.text);
    ui::set_colour(ui::screen_normal());
    // Blanks the whole entry field first, so that a shorter trimmed name does not leave the end of
    // the typed one on the screen.
    ui::print_at(row, static_cast<int>(label.size()) + 1,
                 std::string(static_cast<std::size_t>(width), ' '));
    ui::set_colour(ui::value_colour());
    ui::print_at(row, static_cast<int>(label.size()) + 1, *text);
    ui::set_colour(ui::screen_normal());
    return true;
}

void show_problem(std::string_view text) {
    ui::beep();
    ui::acknowledge_message(text.substr(0, 79), ui::MessageKind::error);
    // The message takes over the bottom of the screen, so the legend is put back afterwards.
    ui::locate(25, 1);
    ui::key_legend("Esc", "Main Menu");
    ui::set_colour(ui::screen_normal());
}

std::string host_path_of(std::string_view typed, bool for_create, std::string* dos_name,
                         std::string* host) {
    const SessionRecord& s = platform::session();
    std::string name = upper_trimmed(typed);
    if (name.empty()) return "Type a file name";
    // A name with a drive is left as typed. \TEMP\LIST.CSV gets only the data drive in front, and
    // LIST.CSV gets the data drive and the data folder.
    if (name.size() < 2 || name[1] != ':') {
        if (!name.empty() && (name[0] == '\\' || name[0] == '/'))
            name = s.data_drive.str() + name;
        else
            name = s.data_drive.str() + s.data_dir.str() + name;
    }
    *dos_name = name;
    // dos_name is already set at this point, even if resolving fails. Success needs both a true
    // result and an error of 0; otherwise the error picks the message.
    int error = 0;
    if (platform::resolve_dos_path(name, for_create, host, &error) && error == 0) return "";
    switch (error) {
        case platform::kDosBadName:
            return name + " is not a DOS name: at most 8 letters, a point and 3 more";
        case platform::kDosFileNotFound:
            return name + " is not there";
        case platform::kDosPathNotFound:
            return "The folder of " + name + " is not there";
        case platform::kDosDiskNotReady:
            return "The drive of " + name + " is not set up";
        default:
            return name + " cannot be used (DOS error " + std::to_string(error) + ")";
    }
}

bool host_file_exists(const std::string& host) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing still counts as existing and
    // is not overwritten unasked.
    return ::lstat(host.c_str(), &st) == 0;
}

// The returned function gives true to go on and false to stop. It holds its own copies of row and
// label, because it is used after this call has returned.
Progress progress_line(int row, std::string label) {
    return [row, label](std::uint32_t done, std::uint32_t total) {
        if (done % kProgressStep == 0 || done == total) {
            ui::set_colour(ui::screen_normal());
            ui::clear_line(row);
            ui::print_at(row, 1,
                         label + " " + std::to_string(done) + " of " + std::to_string(total));
            ui::set_colour(ui::screen_highlight());
            ui::print_at(row, 60, "Esc stops");
            ui::set_colour(ui::screen_normal());
        }
        // The last record is never interrupted: once done equals total there is nothing left to
        // stop.
        if (done == total || !ui::key_waiting()) return true;
        const std::string key = ui::read_key();
        // Any other key is read and dropped, so it does not stay waiting and hide a later Esc.
        if (!ui::is_escape(key)) return true;
        ui::clear_line(24);
        ui::locate(24, 1);
        ui::set_colour(ui::message_highlight());
        ui::print("Stop now? Nothing is kept of this run.  ");
        const char answer = ui::ask_yes_no("");
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        return answer != ui::kAnswerYes;
    };
}

CurrentFiles current_files() {
    const SessionRecord& s = platform::session();
    CurrentFiles files;
    // The stem includes the data folder for resolving, while shown leaves it out to keep the
    // screen short.
    const std::string stem = s.data_drive.str() + s.data_dir.str() + s.database.name.str();
    files.shown = s.data_drive.str() + s.database.name.str();
    int error = 0;
    platform::resolve_dos_path(stem + ".DBF", false, &files.dbf, &error);
    // An empty path is how callers learn that a file cannot be reached; for the memo file this may
    // simply mean there is none.
    if (error != 0) files.dbf.clear();
    if (!platform::resolve_dos_path(stem + ".DBT", false, &files.dbt, &error) || error != 0)
        files.dbt.clear();
    return files;
}

codepage::CodePage current_code_page() {
    const CurrentFiles files = current_files();
    SourceDatabase source;
    // Falls back to cp437 when the data file is missing or cannot be opened. The memo path is left
    // empty because only the code page is wanted.
    if (files.dbf.empty() || !source.open(files.dbf, "").empty()) return codepage::CodePage::cp437;
    return source.code_page();
}

// Prompts start at position 0, so the first entry is the default: UTF-8 where it is offered, cp437
// otherwise.
std::vector<codepage::CodePage> offered_code_pages(bool with_utf8) {
    using codepage::CodePage;
    if (with_utf8) return {CodePage::utf8, CodePage::cp437, CodePage::cp850, CodePage::cp1252};
    return {CodePage::cp437, CodePage::cp850, CodePage::cp1252};
}

std::vector<std::string> code_page_labels(bool with_utf8) {
    std::vector<std::string> labels;
    // Built from offered_code_pages so that a label's position always picks the matching page.
    for (codepage::CodePage page : offered_code_pages(with_utf8)) {
        labels.emplace_back(codepage::code_page_name(page));
    }
    return labels;
}

void leave_transfer(bool reopen) {
    // Set before the return to the main menu, because callers count on control not coming back
    // from there.
    platform::session().handover_code = reopen ? 0 : 1;
    framework::return_to_main_menu();
}

}  // namespace qb::transfer

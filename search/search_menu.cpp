// The search menu and its flows: Create/Edit, Run, One-time and Erase.
#include <string>

#include "framework/error_report.h"
#include "framework/main_menu_return.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "search/saved_search.h"
#include "search/screens.h"
#include "search/side_file.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/letter_selection.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::search {
namespace {

namespace keys = platform::keys;

// The size of the read buffer: a longer file is read only up to this point.
constexpr std::size_t kLongestFile = 64 * 1024;

// The letter screens, the erase flow and the file path all start from this one description, so
// they agree on the file kind. Where only the path is wanted, the verb is passed empty.
ui::LetterSelection saved_searches(std::string verb, bool select_only) {
    ui::LetterSelection s;
    s.file_kind = "SR";
    s.noun = "Search";
    s.verb = std::move(verb);
    s.title = "S a v e d   S e a r c h e s";
    s.select_only = select_only;
    return s;
}

bool read_file(const std::string& dos_name, std::string* bytes) {
    int handle = -1;
    int error = platform::dos_open(dos_name, platform::DosAccess::read, &handle);
    if (error != 0) framework::report_error(error, 0);
    // The buffer gets its full length first so that the read has room, and is cut to the bytes
    // received afterwards. The handle is closed before a read error is reported.
    bytes->assign(kLongestFile, '\0');
    std::size_t got = 0;
    error = platform::dos_read(handle, bytes->data(), bytes->size(), &got);
    platform::dos_close(handle);
    if (error != 0) framework::report_error(error, 0);
    bytes->resize(got);
    return true;
}

// A name that is a link or a folder is not ours to overwrite: said, and the search not saved.
bool write_file(const std::string& dos_name, char letter, const std::string& bytes) {
    const int error = write_side_file(dos_name, bytes);
    if (error == 0) return true;
    if (error != kNotAPlainFile) framework::report_error(error, 0);
    ui::beep();
    notice(platform::session().database.name.str() + ".SR" + std::string(1, letter) +
           " is not a plain file: the search is not saved.");
    return false;
}

// Does not check the result against the open database. The caller has to: the run flow calls
// fits_database, the edit flow calls rebind_rows.
SearchCriteria load(char letter) {
    std::string bytes;
    read_file(ui::definition_path(saved_searches("", false), letter), &bytes);
    return read_saved_search(bytes);
}

// Rows read from a file name their fields by number and by name: the names, which the user sees,
// decide when the search is edited.
void rebind_rows(SearchCriteria& criteria) {
    const DatabaseState& database = platform::session().database;
    for (int i = 0; i < criteria.rows_in_use; ++i) {
        ConditionRow& row = criteria.rows[static_cast<std::size_t>(i)];
        // Rows without a name, or named after a class, keep the number they were read with.
        if (row.field_name.empty() || class_code(row.field_name) != 0) continue;
        // Cleared first, so a name the database no longer has leaves field 0 rather than an old
        // number. A row saved as field 3, NAME, becomes field 5 if NAME is now the fifth field.
        row.field = 0;
        for (int n = 1; n <= database.field_count && n <= kMaxFields; ++n) {
            if (database.fields[n].name.view() == row.field_name) row.field = n;
        }
    }
}

void remember_letter(char letter, const SearchCriteria& criteria) {
    platform::session().search_letter = std::string(1, letter);
    platform::session().search_description = criteria.description;
}

// Draws the items only; choose does the selecting. Rows 6, 8 and so on must match first_row and
// row_step in letter_menu, and both need the same column, or the selection would not lie on the
// texts.
void draw_options(std::string_view title, std::initializer_list<std::string_view> items,
                  int column) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar(title);
    ui::ScreenFields fields = ui::screen_fields();
    const ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    int row = 6;
    for (std::string_view item : items) {
        ui::scr_write_initial(fields, row, column, normal.foreground, normal.background,
                              high.foreground, high.background, item);
        row += 2;
    }
    ui::rule_line();
}

// A letter menu at rows 6, 8, ...; the chosen item (0-based), or -1 for Esc.
int choose(ui::MenuSpec& spec) {
    for (;;) {
        const ui::MenuResult result = run_menu(spec);
        if (result.choice.empty()) {
            if (result.key == std::string(1, keys::kEscape)) return -1;
            continue;
        }
        // The menu counts from 1, callers from 0: the third item comes back as 3 and is returned
        // as 2. Other results without a choice go round the loop again.
        if (result.choice_number >= 1) return result.choice_number - 1;
    }
}

// There is one item per letter, so "CROE" makes four. The help lines and the texts given to
// draw_options must follow the order of the letters.
ui::MenuSpec letter_menu(std::string letters, std::vector<std::string> help, int column) {
    ui::MenuSpec spec;
    spec.first_row = 6;
    spec.row_step = 2;
    spec.first_column = column;
    spec.letters = std::move(letters);
    spec.item_count = static_cast<int>(spec.letters.size());
    spec.flags = ui::kMenuLetters | ui::kMenuKeepSelection;
    spec.help_lines = std::move(help);
    return spec;
}

// The search type of a new search; false on Esc.  The menu starts on the type chosen last.
bool choose_type(SearchCriteria& criteria) {
    static int last_choice = 0;
    draw_options("S e a r c h   T y p e", {"Table Mode    ", "Equation Mode "}, 25);
    ui::locate(25, 1);
    ui::key_legend("Esc", "Exit  ");
    ui::MenuSpec spec = letter_menu("TE",
                                    {"Create a search criteria by filling in a table",
                                     "Create a search criteria by entering an equation"},
                                    25);
    spec.selection = last_choice;
    const int chosen = choose(spec);
    // Esc leaves both the remembered choice and the criteria as they were.
    if (chosen < 0) return false;
    last_choice = chosen;
    criteria.type = chosen == 0 ? SearchType::table : SearchType::equation;
    return true;
}

// false on Esc.  An emptied description keeps the one before.
bool edit_description(SearchCriteria& criteria) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("S e a r c h   D e s c r i p t i o n");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Enter Description : ");
    ui::rule_line();
    const ui::FieldEntry entry =
        ui::enter_field_until_done(static_cast<int>(kMaxDescription), criteria.description);
    if (entry.key == std::string(1, keys::kEscape)) return false;
    if (!entry.text.empty()) criteria.description = entry.text;
    return true;
}

bool edit_criterion(SearchCriteria& criteria, bool saving) {
    return criteria.type == SearchType::equation ? edit_formula(criteria)
                                                 : edit_table(criteria, saving);
}

bool usable_table(SearchCriteria& criteria) {
    // Equation searches pass without a look at their rows. For a table, drop_unused_rows changes
    // the criteria in place, so what is saved or run afterwards is the reduced table.
    if (criteria.type != SearchType::table || drop_unused_rows(&criteria)) return true;
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::beep();
    notice("An empty search format can not be saved!");
    return false;
}

// Range and run; returns only when the range screen was left with Esc.
void range_and_run(const SearchCriteria& criteria) {
    db::RangeState range;
    if (db::select_range(range)) run_search(criteria, range);
}

void run_saved_search();

// The outer loop picks a letter and starts with new criteria; the inner one goes through
// description, criterion and saving. Esc in the criterion screen returns to the description with
// the entries so far kept, while Esc in the description returns to the letters and drops them.
void create_or_edit() {
    for (;;) {
        SearchCriteria criteria;
        const ui::LetterChoice choice = select_letter(saved_searches("Create/Edit", false));
        if (choice.result != ui::kLetterExisting && choice.result != ui::kLetterNew) return;
        const bool is_new = choice.result == ui::kLetterNew;
        if (!is_new) {
            criteria = load(choice.letter);
            rebind_rows(criteria);
        } else if (!choose_type(criteria)) {
            return;
        }
        for (;;) {
            if (!edit_description(criteria)) break;  // back to the letter selection
            if (!edit_criterion(criteria, true)) continue;
            if (!usable_table(criteria)) break;  // starts afresh with an empty table
            // Saved before the range is asked for, so leaving the range screen with Esc does not
            // lose the search. If the file could not be written, nothing is remembered or run.
            if (!write_file(ui::definition_path(saved_searches("", false), choice.letter),
                            choice.letter, write_saved_search(criteria))) {
                return;
            }
            remember_letter(choice.letter, criteria);
            range_and_run(criteria);
            // Reached only when the range screen was left with Esc, since run_search does not
            // return.
            run_saved_search();
            return;
        }
    }
}

// Works like the create flow without a letter, a description or a file, and leaves the remembered
// search letter alone. The criteria are declared inside the loop, so Esc in the criterion screen,
// or an empty table, leads back to the type menu with a fresh set.
void one_time_search() {
    for (;;) {
        SearchCriteria criteria;
        if (!choose_type(criteria)) return;
        if (!edit_criterion(criteria, false)) continue;
        if (!usable_table(criteria)) continue;
        range_and_run(criteria);
        run_saved_search();
        return;
    }
}

// Letter selection of "Run a Saved Search"; Esc there leaves the program.
void run_saved_search() {
    for (;;) {
        const ui::LetterChoice choice = select_letter(saved_searches("Select", true));
        if (choice.result == ui::kLetterNoDefinitions) {
            notice("You must first create a saved search.");
            return;
        }
        if (choice.result != ui::kLetterExisting) framework::return_to_main_menu();
        const SearchCriteria criteria = load(choice.letter);
        // Must come before the letter is remembered and the range chosen: field numbers saved for
        // an earlier field layout could otherwise test the wrong fields. A search that does not
        // fit leads back to the letter selection.
        if (!fits_database(criteria, platform::session().database)) {
            ui::beep();
            notice("Search " + std::string(1, choice.letter) +
                   " does not fit the fields of this database any more!");
            continue;
        }
        remember_letter(choice.letter, criteria);
        // Coming back from here means Esc in the range screen, and the loop offers the letters
        // again.
        range_and_run(criteria);
    }
}

void erase_saved_search() {
    const int error = ui::erase_letter(saved_searches("Erase", false));
    if (error != 0) framework::report_error(error, 0);
}

}  // namespace

// Clears the whole screen, so the caller has to draw its own again afterwards.
void notice(std::string_view text) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("N o t i c e");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, text);
    ui::rule_line();
    ui::locate(8, 1);
    ui::press_enter();
}

void run_search_program() {
    ui::MenuSpec spec = letter_menu("CROE",
                                    {"Create or Edit a search criteria and save for future use",
                                     "Search using a previously defined search criteria",
                                     "Find records that meet a specified search criteria",
                                     "Erase a previously defined search criteria"},
                                    25);
    // The options are drawn anew on each pass because the flows clear the screen, while the one
    // menu spec serves all passes.
    for (;;) {
        draw_options("S e a r c h   O p t i o n s",
                     {"Create/Edit Saved Search", "Run a Saved Search", "One-time Search ",
                      "Erase Saved Search"},
                     25);
        ui::locate(25, 1);
        ui::key_legend("Esc", "Main Menu");
        // The cases follow the letters "CROE": O is the third, so it arrives as 2. Esc arrives as
        // -1 and takes the default, the way out of this loop to the main menu.
        switch (choose(spec)) {
            case 0:
                create_or_edit();
                break;
            case 1:
                run_saved_search();
                break;
            case 2:
                one_time_search();
                break;
            case 3:
                erase_saved_search();
                break;
            default:
                framework::return_to_main_menu();
        }
    }
}

}  // namespace qb::search

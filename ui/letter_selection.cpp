/*
 * Finds the definition files of one kind on disk and lets the user pick, create or erase one by
 * its letter. list_definitions searches the directory and reads each file's description;
 * select_letter and erase_letter both start from that list and pass it to choose_listed, which
 * runs the key loop. Only when nothing is listed and creating is allowed does ask_new_letter take
 * over with a typed field. The list is taken once per call, so the screen does not follow files
 * that come or go while it is open.
 */
#include "ui/letter_selection.h"

#include <algorithm>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::ui {
namespace {

namespace keys = platform::keys;

constexpr int kPerPage = 16;
constexpr int kFirstRow = 4;
constexpr std::size_t kLongestDescription = 255;
constexpr int kPromptRow = 21, kPromptColumn = 25;

// The three session parts are joined with nothing between them, so drive and directory must bring
// their own colon and backslashes.
std::string base_of(const LetterSelection& selection) {
    if (!selection.file_base.empty()) return selection.file_base;
    const SessionRecord& s = platform::session();
    return s.data_drive.str() + s.data_dir.str() + s.database.name.str();
}

bool first_line(const std::string& path, std::string* line) {
    int handle = -1;
    if (platform::dos_open(path, platform::DosAccess::read, &handle) != 0) return false;
    // Two bytes more than the longest description leave room for its line end.
    std::string bytes(kLongestDescription + 2, '\0');
    std::size_t got = 0;
    const int error = platform::dos_read(handle, bytes.data(), bytes.size(), &got);
    platform::dos_close(handle);
    if (error != 0) return false;
    // After the resize only bytes really read are searched. With no line end among them
    // find_first_of gives npos and the minimum cuts at 255; an empty file gives an empty
    // description, not a failure.
    bytes.resize(got);
    *line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), kLongestDescription));
    return true;
}

char upper_letter(std::string_view key) {
    // An extended key has two characters and so can never pass for a letter; 0 stands for no
    // letter.
    if (key.size() != 1) return 0;
    const char c = upper(key[0]);
    return c >= 'A' && c <= 'Z' ? c : 0;
}

const Definition* find(const std::vector<Definition>& list, char letter) {
    for (const Definition& d : list) {
        if (d.letter == letter) return &d;
    }
    return nullptr;
}

void help_line(std::string_view text) {
    set_colour(screen_normal());
    clear_line(24);
    message_line(text, MessageKind::notice);
}

void draw_page(const LetterSelection& selection, const std::vector<Definition>& list, int page,
               std::string_view prompt, std::string_view help) {
    titled_screen(selection.title);
    // Page 1 of 20 definitions runs from index 16 up to, not including, 20, on rows 4 to 7.
    const int first = page * kPerPage;
    const int end = std::min(first + kPerPage, static_cast<int>(list.size()));
    for (int i = first; i < end; ++i) {
        const int row = kFirstRow + (i - first);
        set_colour(screen_highlight());
        print_at(row, 10, std::string(1, list[static_cast<std::size_t>(i)].letter) + "..   ");
        set_colour(screen_normal());
        // Sixty characters from column 20 end at column 79, inside an 80-column row.
        print_at(row, 20, list[static_cast<std::size_t>(i)].description.substr(0, 60));
    }
    help_line(help);
    set_colour(screen_normal());
    clear_line(25);
    locate(25, 1);
    // The list holds at most 26 entries, so there are never more than two pages and one paging key
    // is enough to show.
    if (list.size() > kPerPage) {
        key_legend(page == 0 ? "PgDn" : "PgUp", "More  ");
    }
    if (selection.default_allowed) key_legend("F9", "Select Default Form  ");
    set_colour(screen_normal());
    print_at(kPromptRow, kPromptColumn, prompt);
}

// The listed definitions' screen: returns the chosen listed letter, or a result for the other
// ways out (Esc, F9, an unlisted letter when allowed).
LetterChoice choose_listed(const LetterSelection& selection, const std::vector<Definition>& list,
                           std::string_view prompt, std::string_view help, bool listed_only) {
    int page = 0;
    // Rounds up: 16 definitions make one page, 17 make two.
    const int pages = (static_cast<int>(list.size()) + kPerPage - 1) / kPerPage;
    draw_page(selection, list, page, prompt, help);
    for (;;) {
        const std::string key = read_key();
        const KeyTable& table = platform::session().keys;
        if (is_main_menu_key(key)) leave_by_main_menu_key();
        if (key == std::string(1, keys::kEscape)) return {kLetterEscape, 0};
        if (is_key(key, table.page_down) && page + 1 < pages) {
            draw_page(selection, list, ++page, prompt, help);
            continue;
        }
        if (is_key(key, table.page_up) && page > 0) {
            draw_page(selection, list, --page, prompt, help);
            continue;
        }
        if (selection.default_allowed && is_key(key, table.f[9])) return {kLetterDefault, 0};
        const char letter = upper_letter(key);
        // The whole list is searched, so a letter on the other page can be chosen without paging
        // to it.
        if (letter != 0 && find(list, letter) != nullptr) return {kLetterExisting, letter};
        if (letter != 0 && !listed_only) return {kLetterNew, letter};
        beep();
    }
}

// No definition yet: ask for the letter of the new one.
LetterChoice ask_new_letter(const LetterSelection& selection) {
    titled_screen(selection.title);
    help_line("Press a letter between A and Z to identify the " + selection.noun);
    // The field starts with A in it, so Enter or F10 at once picks A; a refused entry such as 5 is
    // offered again.
    std::string typed = "A";
    for (;;) {
        set_colour(screen_normal());
        print_at(6, 1, "Enter " + selection.noun + " to create [A-Z] :  ");
        const FieldEntry entry = enter_field_until_done(1, typed);
        if (entry.key == std::string(1, keys::kEscape)) return {kLetterEscape, 0};
        const char letter = upper_letter(entry.text);
        if (letter != 0) return {kLetterNew, letter};
        beep();
        typed = entry.text;
    }
}

}  // namespace

std::vector<Definition> list_definitions(const LetterSelection& selection) {
    std::vector<Definition> list;
    const std::string base = base_of(selection);
    platform::DosFindState state;
    platform::DosDirEntry entry;
    int error =
        platform::dos_find_first(base + "." + selection.file_kind + "?", false, &state, &entry);
    while (error == 0 && list.size() < 26) {
        const char letter =
            entry.name.empty() ? 0 : upper_letter(entry.name.substr(entry.name.size() - 1));
        Definition definition;
        // The tests run left to right, so no file is opened for a letter that is 0 or already
        // listed. A file whose first line cannot be read is left out.
        if (letter != 0 && find(list, letter) == nullptr &&
            first_line(definition_path(selection, letter), &definition.description)) {
            definition.letter = letter;
            list.push_back(std::move(definition));
        }
        error = platform::dos_find_next(&state, &entry);
    }
    return list;
}

std::string definition_path(const LetterSelection& selection, char letter) {
    return base_of(selection) + "." + selection.file_kind + std::string(1, letter);
}

LetterChoice select_letter(const LetterSelection& selection) {
    const std::vector<Definition> list = list_definitions(selection);
    if (list.empty()) {
        if (selection.select_only) return {kLetterNoDefinitions, 0};
        return ask_new_letter(selection);
    }
    const std::string prompt = selection.verb + " " + selection.noun + "  [A-Z]  ";
    const std::string help = selection.select_only
                                 ? "Press the letter of the " + selection.noun + " to select"
                                 : "Press an unused letter to create a new " + selection.noun;
    return choose_listed(selection, list, prompt, help, selection.select_only);
}

int erase_letter(const LetterSelection& selection) {
    const std::vector<Definition> list = list_definitions(selection);
    if (list.empty()) {
        titled_screen(selection.title);
        set_colour(screen_normal());
        print_at(6, 1, "No " + selection.noun + " files found!");
        locate(8, 1);
        press_enter();
        return 0;
    }
    const std::string prompt = "Erase " + selection.noun + "  [A-Z]  ";
    const std::string help = "Select the " + selection.noun + " to erase";
    // Erasing accepts listed letters only; Esc, or F9 where it is offered, ends without deleting.
    const LetterChoice choice = choose_listed(selection, list, prompt, help, true);
    if (choice.result != kLetterExisting) return 0;
    beep();
    const std::string question = "Once " + selection.noun + " " + std::string(1, choice.letter) +
                                 " is erased, it is gone forever!   Are you sure ";
    help_line(question);
    set_colour(message_normal());
    // The answer goes right behind the question: for Search A the question has 60 characters, so
    // the cursor goes to column 61.
    locate(24, 1 + static_cast<int>(question.size()));
    if (ask_yes_no("") != kAnswerYes) return 0;
    const int error = platform::dos_delete(definition_path(selection, choice.letter));
    // A file that is already gone counts as erased. The caller sees the same 0 when the user backs
    // out.
    return error == platform::kDosFileNotFound ? 0 : error;
}

}  // namespace qb::ui

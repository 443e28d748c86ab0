// The parts QXEXPORT's and QXIMPORT's screens share: the screen frame, the letter menu of
// formats, the one-row choices and name fields, messages, DOS names to host paths, the progress
// line, and the current database's files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codepage/code_page.h"
#include "transfer/export.h"

namespace qb::transfer {

// Clears the screen to the title bar, the rule line and the legend "Esc" "Main Menu".
void transfer_frame(std::string_view title);

// The letter menu of rows 6, 8, 10 ... at column 27 (the first letters highlighted).  The index
// chosen, or -1 for Esc.
int letter_menu(std::string_view title, const std::vector<std::string>& labels,
                const std::vector<std::string>& help_lines);

// A row of choices after `label` at (row, 1): Left/Right (or Space) move, a first letter or digit
// picks, Enter or F10 accepts, Esc gives -1, the main-menu key leaves for the main menu.
int choose(int row, std::string_view label, const std::vector<std::string>& options, int initial);

// A name field after `label` at (row, 1); false on Esc.  *text: the entry, trimmed, upper case.
bool enter_name(int row, std::string_view label, int width, std::string_view initial,
                std::string* text);

// Row 24 in message highlight with the beep, then "Press Enter to Continue" on row 25; both rows
// are cleared afterwards.
void show_problem(std::string_view text);

// A typed DOS name in the data drive and directory unless it names its own drive.  "" when it
// resolves; otherwise what is wrong with it (an 8.3 rule broken, a folder or drive missing).
std::string host_path_of(std::string_view typed, bool for_create, std::string* dos_name,
                         std::string* host);
bool host_file_exists(const std::string& host);

// The progress line on `row`: "<label> n of N", drawn every few hundred records.  A key pressed
// meanwhile is read: Esc asks "Stop? [Y/N]" and Y ends the run (the Progress gives false).
Progress progress_line(int row, std::string label);

// The current database's data file, memo file (empty without memo fields) and language byte.
struct CurrentFiles {
    std::string dbf, dbt;
    std::string shown;  // "C:CUSTOMER"
};
CurrentFiles current_files();
// The code page of the current database's text (its language byte; 437 when it says none).
codepage::CodePage current_code_page();

// The code pages offered, with their labels: UTF-8 first when `with_utf8`.
std::vector<codepage::CodePage> offered_code_pages(bool with_utf8);
std::vector<std::string> code_page_labels(bool with_utf8);

// Ends the program: back to the main menu; `reopen` makes QXMAIN open the database afresh.
[[noreturn]] void leave_transfer(bool reopen);

}  // namespace qb::transfer

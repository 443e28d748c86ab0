// Letter selection of saved definitions: saved searches, report and label definitions and input
// forms exist once per letter A to Z, each a file named database name + "." + kind + letter next
// to the database (CUSTOMER.SRA), whose first line is its description.
//
//   LetterSelection pick{.file_kind = "SR", .noun = "Search", .verb = "Select",
//                        .title = "S a v e d   S e a r c h e s", .select_only = true};
//   LetterChoice choice = select_letter(pick);
//   if (choice.result == kLetterExisting) load(definition_path(pick, choice.letter));
#pragma once

#include <string>
#include <vector>

namespace qb::ui {

struct LetterSelection {
    // Drive + directory + database name ("C:\DATA\CUSTOMER"); empty = the open database.
    std::string file_base;
    std::string file_kind;         // "SR", "RP", "LB", "IF"
    std::string noun;              // "Search"
    std::string verb;              // "Create/Edit", "Select"
    std::string title;             // "S a v e d   S e a r c h e s"
    bool select_only = false;      // letters not in use are refused
    bool default_allowed = false;  // F9 "Select Default Form  " is offered
};

inline constexpr int kLetterNoDefinitions = -2;  // select-only, and no definition exists
inline constexpr int kLetterEscape = -1;
inline constexpr int kLetterExisting = 0;
inline constexpr int kLetterNew = 1;  // a letter not yet in use (create)
inline constexpr int kLetterDefault = 99;

struct LetterChoice {
    int result = kLetterEscape;
    char letter = 0;  // 'A'..'Z' with kLetterExisting and kLetterNew
};

struct Definition {
    char letter = 0;
    std::string description;  // the file's first line
};

// The definitions of the kind that exist, in directory order, at most 26.
std::vector<Definition> list_definitions(const LetterSelection& selection);
// base + "." + kind + letter.
std::string definition_path(const LetterSelection& selection, char letter);

// The letter screen (16 definitions a page, PgDn / PgUp for the rest).  The main-menu key leaves
// for the main menu.
LetterChoice select_letter(const LetterSelection& selection);

// The same screen in erase mode: the chosen definition's file is deleted after the user confirms.
// With no definition at all the screen says so and waits for Enter.  Returns 0, or the DOS error
// number of a delete that failed (the caller reports it, e.g. with report_error).
int erase_letter(const LetterSelection& selection);

}  // namespace qb::ui

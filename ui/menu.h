// The menu routine: one routine serves every menu and list of the system.  The caller fills a
// MenuSpec (items are placed on the screen by the caller; the menu only colours them), calls
// run_menu, and acts on the result.  Items are numbered 0 to count - 1 inside, 1 to count for
// the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb::ui {

// MenuSpec flags.
inline constexpr std::uint16_t kMenuFunctionKeysEnd = 1;  // F1-F10, PgUp, PgDn end, no choice
inline constexpr std::uint16_t kMenuColumns = 2;          // Left/Right move between columns
inline constexpr std::uint16_t kMenuInputPosition = 4;    // input_row/input_column are given
inline constexpr std::uint16_t kMenuKeepSelection = 8;    // start on `selection`
inline constexpr std::uint16_t kMenuKeepPrompt = 16;      // show `prompt`
inline constexpr std::uint16_t kMenuFreeAnswer = 32;      // a typed letter is the answer
inline constexpr std::uint16_t kMenuNoHelpLine = 64;
inline constexpr std::uint16_t kMenuLetterEnds = 128;  // a letter A-Z ends at once, no choice
inline constexpr std::uint16_t kMenuRowList = 256;     // rows from row_list
inline constexpr std::uint16_t kMenuLetters = 512;     // choose by selection letter
inline constexpr std::uint16_t kMenuBarWidth = 1024;   // bar_width is given

struct MenuSpec {
    int first_row = 1;
    int row_step = 1;
    int first_column = 1;
    int column_step = 0;
    int items_per_column = 0;  // 0 = all items in one column
    int item_count = 0;
    std::string row_list;  // with kMenuRowList: one character per item, its code the item's row
    int bar_width = 3;     // with kMenuBarWidth
    int input_row = 21;    // with kMenuInputPosition
    int input_column = 25;
    std::string letters;  // with kMenuLetters: one selection letter per item
    std::string prompt;   // with kMenuKeepPrompt
    std::uint16_t flags = 0;
    int selection = 0;                    // 0-based; in with kMenuKeepSelection, always out
    std::vector<std::string> help_lines;  // one per item, shown on row 24 when help mode is on
};

struct MenuResult {
    std::string choice;     // empty = no choice; a letter, " " + item number, or a typed answer
    int choice_number = 0;  // 1-based item number; 0 = no choice or a free answer
    std::string key;        // the key that ended the menu, as read
    int selection = 0;      // the final selection, 0-based
};

// Draws the bar, prompt and help line and reads keys until a choice or an exit.  The main-menu
// key returns to the main menu and does not come back.  spec.selection takes the final selection.
MenuResult run_menu(MenuSpec& spec);

}  // namespace qb::ui

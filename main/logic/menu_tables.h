// The menus of QXMAIN as data: the main menu's seventeen items, the Database Options menu and the
// five small sub-menus, with the module each item starts and the guard it passes first.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qb::qxmain {

// A module start: name, the value put into module_option, the program disk number, and for QXVIEW
// the entry mode put into handover_code (0 = leave handover_code alone).
struct ModuleStart {
    std::string_view module;
    std::int16_t option = 0;
    int disk = 1;
    std::int16_t entry_mode = 0;
};

enum class MainAction {
    start_module,
    print_menu,
    global_menu,
    database_options,
    utilities_menu,
    transfer_menu,
    relational_menu,
    quit,
};

struct MainMenuItem {
    char letter;
    std::string_view label;
    int row;
    int column;
    std::string_view help;
    MainAction action;
    ModuleStart start;  // only for MainAction::start_module
};

inline constexpr std::string_view kMainMenuLetters = "VBEPSIGDRMFLUTJOQ";
inline constexpr int kMainMenuItems = 17;
inline constexpr int kMainMenuPerColumn = 8;
std::span<const MainMenuItem> main_menu_items();

// What an item needs of the database before it acts.
enum class Guard { none, no_fields, empty };

// The main menu's guard for item `index` (0-based): with no fields only Databases, Transfer Data
// and Quit act; with fields but no records View/Change, Browse, Print, Search and Global
// Update/Delete are refused.
Guard main_menu_guard(int index, int field_count, std::uint16_t record_count);

// Extra conditions of sub-menu items, tested before the module starts.
enum class ItemCheck {
    none,
    needs_records,         // "is EMPTY" on a database with no records
    needs_fields_records,  // "has no fields" first, then "is EMPTY"
    needs_primary_index,   // "The posted Database must be indexed!"
};

struct SubMenuItem {
    std::string_view label;
    std::string_view help;
    ModuleStart start;
    ItemCheck check = ItemCheck::none;
};

struct SubMenu {
    std::string_view title;
    std::string_view letters;
    int bar_width;
    std::span<const SubMenuItem> items;
};

const SubMenu& utilities_menu();
const SubMenu& print_options_menu();
const SubMenu& transfer_data_menu();
const SubMenu& relational_menu();
const SubMenu& global_update_menu();

Guard sub_menu_guard(ItemCheck check, int field_count, std::uint16_t record_count);

// Database Options: items in order with their letters "SCFREND".
enum class DatabaseAction { select, start_module, erase, rename };

struct DatabaseOptionItem {
    std::string_view label;
    std::string_view help;
    DatabaseAction action;
    ModuleStart start;
};

inline constexpr std::string_view kDatabaseOptionLetters = "SCFREND";
std::span<const DatabaseOptionItem> database_option_items();

}  // namespace qb::qxmain

/*
 * Holds the menus as constant tables and decides from the field and record counts whether an item
 * may act. A main menu item either starts a module or names an action that leads to one of the
 * smaller menus, whose items carry their own module starts. Guarding happens in two stages:
 * main_menu_guard judges the main item by its letter, and sub_menu_guard then judges a sub-menu
 * item by its check. Sub-menu tables therefore carry a check only for what the first stage lets
 * through. The accessors hand out views of static data, so callers own nothing and the results
 * stay valid.
 */
#include "main/logic/menu_tables.h"

namespace qb::qxmain {
namespace {

using A = MainAction;

// The rows must stay in the order of kMainMenuLetters, and the first eight form the left column at
// column 10. A start reads as module, option, disk, entry mode: View, Browse and Enter all start
// QXVIEW with option 0 from disk 1 and differ only in entry mode 3, 4 or 1. Items that open
// another menu leave the start empty. The array size is fixed, so a missing row would not fail to
// compile but leave a blank item at the end.
constexpr MainMenuItem kMainMenu[kMainMenuItems] = {
    {'V',
     "View/Change Data",
     8,
     10,
     "View, Change, Enter or Delete records",
     A::start_module,
     {"QXVIEW", 0, 1, 3}},
    {'B',
     "Browse Data",
     9,
     10,
     "View records in a table format",
     A::start_module,
     {"QXVIEW", 0, 1, 4}},
    {'E',
     "Enter Data",
     10,
     10,
     "Add new records to the Database",
     A::start_module,
     {"QXVIEW", 0, 1, 1}},
    {'P',
     "Print Data",
     12,
     10,
     "Print Reports, Labels, Input Forms or Form Letters",
     A::print_menu,
     {}},
    {'S',
     "Search Data",
     14,
     10,
     "Search Database for specified records",
     A::start_module,
     {"QXSEARCH", 0, 1}},
    {'I',
     "Index Data",
     15,
     10,
     "Create, Select, Update or Erase Index files",
     A::start_module,
     {"QXINDEX", 0, 2}},
    {'G',
     "Global Update/Delete",
     16,
     10,
     "Update the value in a field for a range of records; Delete a range of records",
     A::global_menu,
     {}},
    {'D',
     "Databases",
     18,
     10,
     "Select, Create, Reconfigure, Erase or Rename a Database; Define Field Rules",
     A::database_options,
     {}},
    {'R',
     "Report Design",
     8,
     46,
     "Create, Edit or Erase a Report Format",
     A::start_module,
     {"QXREPRTD", 0, 3}},
    {'M',
     "Mail Labels Design",
     9,
     46,
     "Create, Edit or Erase a Mail Label",
     A::start_module,
     {"QXLABELD", 0, 3}},
    {'F',
     "Forms Design",
     10,
     46,
     "Create, Edit or Erase an Input Form",
     A::start_module,
     {"QXFORMD", 0, 3}},
    {'L',
     "Letters Design",
     11,
     46,
     "Create, Edit or Erase Form Letter",
     A::start_module,
     {"QXLETTRD", 0, 3}},
    {'U',
     "Utilities",
     13,
     46,
     "Copy, Append, Summarize, Pack or Backup a Database; Display field statistics",
     A::utilities_menu,
     {}},
    {'T',
     "Transfer Data",
     14,
     46,
     "Import data from another program; Export data to another program",
     A::transfer_menu,
     {}},
    {'J',
     "Join/Post/Relational",
     15,
     46,
     "Post, Join, Subtract or Intersect Databases",
     A::relational_menu,
     {}},
    {'O',
     "Other",
     16,
     46,
     "Create, Edit, Erase or Select printer configuration; Change colors or modes",
     A::start_module,
     {"QXSETUP", 0, 5}},
    {'Q', "Quit", 18, 46, "Return to DOS", A::quit, {}},
};

// The option number tells a module which job to do, so it must stay distinct among items that
// share a module. QXCOPY serves six items: options 0, 2, 3 and 6 here, 5 in kGlobal and 4 in
// kDatabaseOptions. Append and Backup carry no check, so an empty database does not stop them at
// this stage.
constexpr SubMenuItem kUtilities[] = {
    {"Copy Database ",
     "Copy records to a new Database",
     {"QXCOPY", 0, 5},
     ItemCheck::needs_records},
    {"Append Databases ", "Add records from a second Database", {"QXPOST", 1, 5}},
    {"Summarize Database",
     "Create a Database of summary records",
     {"QXCOPY", 2, 5},
     ItemCheck::needs_records},
    {"Backup Database", "Create a backup copy of your Database", {"QXCOPY", 3, 5}},
    {"Field Statistics",
     "Display Lowest, Highest, Sum and Average of selected fields",
     {"QXCALC", 1, 2},
     ItemCheck::needs_records},
    {"Pack Database",
     "Remove the records marked as deleted",
     {"QXCOPY", 6, 5},
     ItemCheck::needs_records},
};

// No row needs a check of its own, because the main menu already refuses Print Data when there are
// no fields or no records.
constexpr SubMenuItem kPrint[] = {
    {"Report", "Output a Report to printer, screen, or file", {"QXREPRTP", 0, 1}},
    {"Mail Labels", "Output Mail Labels to printer, screen, or file", {"QXLABELP", 0, 1}},
    {"Form", "Output Input Forms to printer, screen, or file", {"QXFORMP", 0, 2}},
    {"Letter", "Output Form Letters to printer, screen, or file", {"QXLETTRP", 0, 2}},
};

// Transfer Data passes the main guard even without fields, so Export has to test for both fields
// and records itself. Import stays open, which lets it run on a database that has neither.
constexpr SubMenuItem kTransfer[] = {
    {"Export Data",
     "Export data to an external file format",
     {"QXEXPORT", 0, 4},
     ItemCheck::needs_fields_records},
    {"Import Data", "Import data from an external file format", {"QXIMPORT", 0, 4}},
};

// The QXJOIN options do not follow the row order: Join is 1, Subtract 3 and Intersect 2. Post
// shares QXPOST with Append Databases, which uses option 1.
constexpr SubMenuItem kRelational[] = {
    {"Post Database",
     "Post transactions from an external file",
     {"QXPOST", 0, 5},
     ItemCheck::needs_primary_index},
    {"Join Database",
     "Create a new Database by combining two Databases on a common key",
     {"QXJOIN", 1, 5}},
    {"Subtract Database",
     "Create a new Database by combining unique records from two Databases",
     {"QXJOIN", 3, 5}},
    {"Intersect Database",
     "Create a new Database by combining common records from two Databases",
     {"QXJOIN", 2, 5}},
};

// As with printing, the main guard has already turned away a database without records. Update
// shares QXCALC with Field Statistics, which uses option 1.
constexpr SubMenuItem kGlobal[] = {
    {"Update Range",
     "Update a field with a constant or computed value; Change case of data",
     {"QXCALC", 0, 2}},
    {"Delete Range",
     "Delete or Undelete a range of records; Delete duplicate records",
     {"QXCOPY", 5, 5}},
};

// Letters pair with rows by position: the third letter of "CASBFP", S, belongs to Summarize
// Database, so a row and its letter must move together. The bar width is the longest label plus
// two; the 18 characters of "Summarize Database" give 20.
constexpr SubMenu kUtilitiesMenu{" U t i l i t i e s ", "CASBFP", 20, kUtilities};
constexpr SubMenu kPrintMenu{"P r i n t   O p t i o n s", "RMFL", 13, kPrint};
constexpr SubMenu kTransferMenu{"T r a n s f e r   D a t a", "EI", 13, kTransfer};
constexpr SubMenu kRelationalMenu{"R e l a t i o n a l    C o m m a n d s", "PJSI", 20,
                                  kRelational};
constexpr SubMenu kGlobalMenu{"G l o b a l   U p d a t e  /  D e l e t e", "UD", 14, kGlobal};

// The rows follow kDatabaseOptionLetters by position. Select, erase and rename have an empty start
// because their action is not start_module. Create and Reconfigure share QXCREATE and are told
// apart by options 0 and 9.
constexpr DatabaseOptionItem kDatabaseOptions[] = {
    {"Select a Database", "Select a Database", DatabaseAction::select, {}},
    {"Create a New Database",
     "Create a new Database",
     DatabaseAction::start_module,
     {"QXCREATE", 0, 3}},
    {"Field Rules",
     "Define data entry rules for fields",
     DatabaseAction::start_module,
     {"QXRULES", 0, 2}},
    {"Reconfigure Database",
     "Change structure of the current Database",
     DatabaseAction::start_module,
     {"QXCREATE", 9, 3}},
    {"Erase a Database",
     "Erase a Database and all the associated files",
     DatabaseAction::erase,
     {}},
    {"re-Name Database",
     "Rename a Database and all the associated files",
     DatabaseAction::rename,
     {}},
    {"Duplicate Design of Database",
     "Use the current Database structure to create a new (empty) Database",
     DatabaseAction::start_module,
     {"QXCOPY", 4, 5}},
};

}  // namespace

std::span<const MainMenuItem> main_menu_items() {
    return kMainMenu;
}

Guard main_menu_guard(int index, int field_count, std::uint16_t record_count) {
    // An index outside the table gives none, and the test keeps the lookup below within the array.
    if (index < 0 || index >= kMainMenuItems) return Guard::none;
    char letter = kMainMenu[index].letter;
    // Fields are tested before records, so a database with neither reports no_fields rather than
    // empty.
    if (field_count == 0) {
        bool allowed = letter == 'D' || letter == 'T' || letter == 'Q';
        return allowed ? Guard::none : Guard::no_fields;
    }
    if (record_count == 0) {
        // Enter, Index and the design items are absent from this list, so they stay open while a
        // database has fields but no records yet.
        constexpr std::string_view kNeedRecords = "VBPSG";
        if (kNeedRecords.find(letter) != std::string_view::npos) return Guard::empty;
    }
    return Guard::none;
}

const SubMenu& utilities_menu() {
    return kUtilitiesMenu;
}
const SubMenu& print_options_menu() {
    return kPrintMenu;
}
const SubMenu& transfer_data_menu() {
    return kTransferMenu;
}
const SubMenu& relational_menu() {
    return kRelationalMenu;
}
const SubMenu& global_update_menu() {
    return kGlobalMenu;
}

Guard sub_menu_guard(ItemCheck check, int field_count, std::uint16_t record_count) {
    switch (check) {
        case ItemCheck::needs_fields_records:
            if (field_count == 0) return Guard::no_fields;
            return record_count == 0 ? Guard::empty : Guard::none;
        case ItemCheck::needs_records:
            // The field count is not looked at here: a database without fields or records reports
            // empty.
            return record_count == 0 ? Guard::empty : Guard::none;
        case ItemCheck::none:
        // Two counts cannot tell whether a primary index exists, so none here does not mean that
        // one was found.
        case ItemCheck::needs_primary_index:
            break;
    }
    return Guard::none;
}

std::span<const DatabaseOptionItem> database_option_items() {
    return kDatabaseOptions;
}

}  // namespace qb::qxmain

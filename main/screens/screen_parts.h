// Pieces several QXMAIN screens share: values in the value colour, the main menu's guard messages
// and the starting of a module from a table entry (a screen with a title: ui::titled_screen).
#pragma once

#include <string>
#include <string_view>

#include "main/logic/menu_tables.h"

namespace qb::qxmain {

// The notice screen: title "N o t i c e", rule, `text` on row 6 in `colour_of_message`
// (true = message highlight, false = screen highlight), then press_enter on row 24.
void notice(std::string_view text, bool message_colour);

// data_drive + data_dir + database name, as the guard messages name the database.
std::string database_path_name();

// The guard's message on row 24 after the beep, then "Press Enter to Continue" on row 25.
void show_guard_message(Guard guard);

// Clears the default letters of the database (input form, report, label, fourth, search) and
// the two descriptions.
void clear_default_letters();

// Sets module_option (and for QXVIEW handover_code) and starts the module.  Returns only when
// the module's file was missing and the user pressed Esc with a database open.
void start_table_module(const ModuleStart& start);

}  // namespace qb::qxmain

// The current database as the utility screens reach it: its host folder and name, the way its
// files are let go by the file manager before they are rewritten, and the way back.
#pragma once
#include <string>
#include <string_view>

#include "utility/database_files.h"
#include "utility/restructure.h"

namespace qb::utility {

// The session's database (folder empty when it cannot be resolved).
DatabaseLocation current_location();
// A location in the session's data folder for another name.
DatabaseLocation location_named(const std::string& name);

// Closes the data, memo and index files in the file manager, so they can be replaced.
void release_database();

// Back to the main menu; `reopen` makes QXMAIN open the database (by its name) afresh.
[[noreturn]] void back_to_main_menu(bool reopen);

// The phase and progress on row `row` of a long rewrite.
std::function<void(const std::string&, std::uint32_t, std::uint32_t)> rewrite_progress(int row);

// Row 24 with the beep, "Press Enter to Continue", rows cleared again.
void show_message(std::string_view text);

}  // namespace qb::utility

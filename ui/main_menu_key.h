// What the main-menu key does at any prompt of the toolkit: it leaves for the main menu.  Leaving
// belongs to the program flow, a layer above the toolkit, so the program installs the way out at
// start (framework/program_start.h does it for every program).
#pragma once

namespace qb::ui {

// The way out; it does not return.
using MainMenuReturn = void (*)();

void set_main_menu_return(MainMenuReturn way_out);

// Leaves by the installed way out.  A program that installed none stops at once with an internal
// error on stderr, rather than ignoring the key.
[[noreturn]] void leave_by_main_menu_key();

}  // namespace qb::ui

/*
 * Holds the program's one way out and stops the program when it is missing or comes back.
 */
#include "ui/main_menu_key.h"

#include <cstdio>
#include <cstdlib>

namespace qb::ui {
namespace {

MainMenuReturn installed_way_out = nullptr;

}  // namespace

void set_main_menu_return(MainMenuReturn way_out) {
    installed_way_out = way_out;
}

void leave_by_main_menu_key() {
    if (installed_way_out != nullptr) installed_way_out();
    // Going on from here would break the noreturn promise, so both cases end in abort.
    std::fputs(installed_way_out == nullptr
                   ? "internal error: the main-menu key has no way out installed\n"
                   : "internal error: the main-menu key's way out returned\n",
               stderr);
    std::abort();
}

}  // namespace qb::ui

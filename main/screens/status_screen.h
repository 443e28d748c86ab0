// The Status screen (main-menu F2): the whole session state on one page with a running clock.
#pragma once

namespace qb::qxmain {

// Returns for the main menu (F10 or Esc); the main-menu key restarts the main menu.
void show_status_screen();

// The rows of the state blocks and the index list, without the clock (drawn once).
void draw_status_page();

}  // namespace qb::qxmain

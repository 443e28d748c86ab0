/*
 * Draws the notice screen and keeps rows 24 and 25 across a prompt; no destructor puts them back,
 * so the prompt's owner must call restore().
 */
#include "print/print_screens.h"

#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/screen.h"

namespace qb::printing {

void notice_screen(std::string_view text, int row) {
    ui::titled_screen("N o t i c e");
    ui::set_colour(ui::screen_highlight());
    ui::print_at(6, 1, text);
    ui::locate(row, 1);
    ui::press_enter();
}

// The 320 bytes are two rows of 80 cells at two bytes each.
PromptRows::PromptRows() : saved_(2 * 2 * 80, ' '), colour_(ui::current_colour()) {
    ui::scr_save(ui::screen_fields(), 24, 1, saved_);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
}

void PromptRows::restore() const {
    ui::scr_restore(ui::screen_fields(), 24, 1, saved_);
    ui::set_colour(colour_);
}

}  // namespace qb::printing

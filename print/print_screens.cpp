#include "print/print_screens.h"

#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"

namespace qb::printing {

void titled_screen(std::string_view title) {
    set_colour(screen_normal());
    clear_screen();
    title_bar(title);
    rule_line();
}

void notice_screen(std::string_view text, int row) {
    titled_screen("N o t i c e");
    set_colour(screen_highlight());
    print_at(6, 1, text);
    locate(row, 1);
    press_enter();
}

}  // namespace qb::printing

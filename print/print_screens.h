// Screen pieces the printing screens share.
#pragma once

#include <string_view>

namespace qb::printing {

// Clears the screen in screen normal and draws the title bar and the rule line.
void titled_screen(std::string_view title);

// The notice screen: title "N o t i c e", `text` on row 6, "Press Enter to Continue" on `row`.
void notice_screen(std::string_view text, int row);

}  // namespace qb::printing

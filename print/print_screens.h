// Screen pieces the printing screens share (a screen with a title: ui::titled_screen).
#pragma once

#include <string>
#include <string_view>

#include "records/session_record.h"

namespace qb::printing {

// The notice screen: title "N o t i c e", `text` on row 6, "Press Enter to Continue" on `row`.
void notice_screen(std::string_view text, int row);

// Rows 24 and 25 kept while a prompt uses them: the constructor saves them (and the colour) and
// clears them, restore() puts them back.
class PromptRows {
  public:
    PromptRows();
    void restore() const;

  private:
    std::string saved_;
    ColourPair colour_;
};

}  // namespace qb::printing

// Field entry: the plain one-row input every screen uses for names, letters and numbers.  It
// edits at the print position in screen normal, with an empty template and no scrolling.
//
// Left and Right come back from the editor only at the field's ends; entry then simply goes on
// editing.  The main-menu key returns to the main menu and does not come back.
#pragma once

#include <string>
#include <string_view>

namespace qb::ui {

struct FieldEntry {
    std::string text;  // the edited text, trailing blanks removed
    std::string key;   // the key string that ended the entry
    int cursor = 0;    // where the cursor was when the entry ended
};

// `start` is 0, or 1 when the caller has pre-typed a first letter (then the first key does not
// clear the text).
FieldEntry enter_field(int width, std::string_view initial, int start = 0);

// Repeats the entry until it ends with Enter, Esc or F10; any other key sounds the low buzz.
FieldEntry enter_field_until_done(int width, std::string_view initial, int start = 0);

}  // namespace qb::ui

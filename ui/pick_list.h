// The boxed scrolling pick list: choosing one line out of many (field names, operators, the
// function help list).  The box is drawn in the current colour; the current line carries the bar.
#pragma once

#include <string>
#include <vector>

namespace qb::ui {

struct PickWindow {
    int top_row = 3;  // the box's frame, 1-based
    int left_column = 30;
    int height = 15;      // frame rows included
    int width = 20;       // frame columns included
    int line_width = 18;  // cells of a line inside the frame
    int start_line = 1;   // 1-based
};

// A window that does not fit the screen (or has no room inside) falls back to row 3, column 30,
// height 15, width 20.
PickWindow fitted_window(PickWindow window);

// Shows the lines (1 to lines.size()) and lets the user move with Up, Down, Space, the five-step
// keys, PgUp, PgDn and the first/last-item keys.  Returns the chosen line (Enter or F10), or 0
// for Esc or an empty list.
int pick_from_list(const std::vector<std::string>& lines, PickWindow window);

}  // namespace qb::ui

/*
 * Keeps the cursor's position and shape in screen memory, 0-based there and 1-based for callers.
 * Each change is stored first, then the generation goes up and the display is told.
 */
#include "ui/cursor.h"

#include <algorithm>

#include "platform/console/display.h"
#include "platform/machine_block.h"

namespace qb::ui {
namespace {

using platform::CursorShape;

void set_shape(CursorShape shape) {
    auto& screen = platform::screen_memory();
    screen.cursor_shape = shape;
    ++screen.generation;
    console::display_touched();
}

}  // namespace

// The clamp comes before the narrowing to 8 bits, so no value can wrap: row 0 becomes 1, is stored
// as 0, and cursor_row() answers 1.
void place_cursor(int row, int column) {
    auto& screen = platform::screen_memory();
    screen.cursor_row = static_cast<std::uint8_t>(std::clamp(row, 1, platform::kScreenRows) - 1);
    screen.cursor_column =
        static_cast<std::uint8_t>(std::clamp(column, 1, platform::kScreenColumns) - 1);
    ++screen.generation;
    console::display_touched();
}

int cursor_row() {
    return platform::screen_memory().cursor_row + 1;
}
int cursor_column() {
    return platform::screen_memory().cursor_column + 1;
}

void show_insert_cursor() {
    set_shape(CursorShape::insert);
}
void show_overwrite_cursor() {
    set_shape(CursorShape::overwrite);
}
void hide_cursor() {
    set_shape(CursorShape::hidden);
}

}  // namespace qb::ui

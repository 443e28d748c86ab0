/*
 * Writes coloured text into one screen row, within columns 1 to 80, and makes fixed-width cells
 * for it.
 */
#include "view/screen_text.h"

#include <algorithm>

#include "ui/screen.h"
#include "ui/screen_fields.h"

namespace qb::view {

namespace {
constexpr int kScreenWidth = 80;
}

void write_cells(ColourPair colour, int row, int column, std::string_view text) {
    if (column < 1 || column > kScreenWidth) return;
    // The last column counts too: from column 78, 80 - 78 + 1 = 3 characters fit.
    text = text.substr(0, static_cast<std::size_t>(kScreenWidth - column + 1));
    ui::scr_write(ui::screen_fields(), row, column, colour.foreground, colour.background, text);
}

std::string padded(std::string_view text, int width) {
    const auto cells = static_cast<std::size_t>(std::max(width, 0));
    std::string cell(text.substr(0, cells));
    cell.resize(cells, ' ');
    return cell;
}

}  // namespace qb::view

/*
 * Compares the wanted cells with a record of what the terminal shows and appends escape sequences
 * and UTF-8 for the differences. One RowWriter takes the rows from top to bottom, carrying cursor
 * position and attribute from one to the next; cursor shape and position are settled after the
 * cells. The record is updated while the output is built, so the appended bytes must reach the
 * terminal or the two drift apart.
 */
#include "platform/console/screen_renderer.h"

#include <array>

#include "platform/console/cp437.h"

namespace qb::console {
namespace {

// The PC numbers colours blue=1, red=4; ANSI numbers them red=1, blue=4.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Re-sending a few unchanged cells is cheaper than a cursor move (CSI r;cH is 6-8 bytes).
constexpr int kMaxBridgedCells = 4;

// Attribute 0x1E is foreground 14 on background 1: with bright colours 90 + 3 and 40 + 4 give
// "0;93;44", without them bold stands in and gives "0;1;33;44". The leading 0 clears bold and
// blink left by the previous attribute.
std::string colour_sgr(std::uint8_t attribute, bool bright_colours) {
    const int foreground = attribute & 15, background = (attribute >> 4) & 7;
    std::string sgr = "\x1b[0;";
    if (foreground >= 8 && !bright_colours) sgr += "1;";
    const int base = foreground >= 8 && bright_colours ? 90 : 30;
    sgr += std::to_string(base + kAnsiOfPc[foreground & 7]);
    sgr += ';';
    sgr += std::to_string(40 + kAnsiOfPc[background]);
    if (attribute & 0x80) sgr += ";5";
    sgr += 'm';
    return sgr;
}

// A monochrome adapter shows background 0 with foreground 1 underlined, foreground 0 not at
// all, any other background in reverse, and bit 3 bright.
std::string mono_sgr(std::uint8_t attribute) {
    const int foreground = attribute & 7, background = (attribute >> 4) & 7;
    std::string sgr = "\x1b[0";
    if (attribute & 8) sgr += ";1";
    // The background is tested first, so 0x70 (foreground 0, background 7) comes out in reverse
    // and not concealed.
    if (background != 0) {
        sgr += ";7";
    } else if (foreground == 1) {
        sgr += ";4";
    } else if (foreground == 0) {
        sgr += ";8";
    }
    if (attribute & 0x80) sgr += ";5";
    sgr += 'm';
    return sgr;
}

// Rows and columns count from 0 here but from 1 in the sequence: (0, 0) becomes "1;1".
void move_to(int row, int column, std::string& out) {
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

void cursor_shape(platform::CursorShape shape, CursorStyle style, std::string& out) {
    if (shape == platform::CursorShape::hidden) {
        out += style == CursorStyle::linux_console ? "\x1b[?25l\x1b[?1c" : "\x1b[?25l";
        return;
    }
    // Both visible shapes also send ?25h, since the cursor may have been hidden before.
    const bool insert = shape == platform::CursorShape::insert;
    if (style == CursorStyle::linux_console) {
        out += insert ? "\x1b[?25h\x1b[?6c" : "\x1b[?25h\x1b[?2c";
    } else {
        out += insert ? "\x1b[?25h\x1b[1 q" : "\x1b[?25h\x1b[3 q";
    }
}

bool same(const platform::ScreenCell& a, const platform::ScreenCell& b) {
    return a.character == b.character && a.attribute == b.attribute;
}

class RowWriter {
  public:
    RowWriter(const TerminalTraits& traits, std::string& out) : traits_(traits), out_(out) {}

    void write_row(const platform::ScreenCell* want, platform::ScreenCell* shown, int row,
                   bool redraw) {
        int column = 0;
        while (column < platform::kScreenColumns) {
            if (!redraw && same(want[column], shown[column])) {
                ++column;
                continue;
            }
            place(row, column, shown);
            put(want[column]);
            shown[column] = want[column];
            ++column;
        }
        if (row_ == row && column_ >= platform::kScreenColumns)
            row_ = -1;  // pending wrap: position unknown
    }

  private:
    // Moves to (row, column), bridging a short gap on the same row by re-sending its cells.
    void place(int row, int column, const platform::ScreenCell* shown) {
        // After cell 10 is written column_ is 11: a change at 14 re-sends cells 11 to 13, one at
        // 16 leaves a gap of 5 and takes a move. Re-sending from `shown` is right because the
        // skipped cells were found equal to the wanted ones.
        if (row_ == row && column_ <= column && column - column_ <= kMaxBridgedCells) {
            for (int c = column_; c < column; ++c) put(shown[c]);
            return;
        }
        move_to(row, column, out_);
        row_ = row;
        column_ = column;
    }

    void put(const platform::ScreenCell& cell) {
        if (cell.attribute != attribute_) {
            out_ += sgr_for(cell.attribute, traits_);
            attribute_ = cell.attribute;
        }
        out_ += cp437_utf8(cell.character);
        ++column_;
    }

    const TerminalTraits& traits_;
    std::string& out_;
    int row_ = -1, column_ = 0;
    // An int, so that -1 equals no attribute byte and the first cell put sends its SGR.
    int attribute_ = -1;  // unknown at the start of every flush
};

}  // namespace

std::string sgr_for(std::uint8_t attribute, const TerminalTraits& traits) {
    return traits.monochrome ? mono_sgr(attribute) : colour_sgr(attribute, traits.bright_colours);
}

void render_changes(const platform::ScreenMemory& screen, ShownScreen& shown,
                    const TerminalTraits& traits, std::string& out) {
    // `out` may already hold text, so growth from here, not emptiness, tells whether cells were
    // written.
    const std::size_t start = out.size();
    const bool redraw = shown.valid == 0;
    RowWriter writer(traits, out);
    for (int row = 0; row < platform::kScreenRows; ++row) {
        const int first = row * platform::kScreenColumns;
        writer.write_row(&screen.cells[first], &shown.cells[first], row, redraw);
    }
    shown.valid = 1;
    const bool wrote_cells = out.size() != start;
    if (!shown.shape_known || shown.shape != screen.cursor_shape) {
        cursor_shape(screen.cursor_shape, traits.cursor, out);
        shown.shape = screen.cursor_shape;
        shown.shape_known = 1;
    }
    // The remainder keeps an out-of-range cursor on the screen: row 25 of 25 becomes row 0.
    const int row = screen.cursor_row % platform::kScreenRows,
              column = screen.cursor_column % platform::kScreenColumns;
    const bool moved =
        !shown.cursor_known || shown.cursor_row != row || shown.cursor_column != column;
    // Writing cells drags the terminal's cursor along, so it is put back even when its wanted
    // place is unchanged. A hidden cursor is not placed; marking it unknown below forces a move
    // once it is shown again.
    if (screen.cursor_shape != platform::CursorShape::hidden && (wrote_cells || moved)) {
        move_to(row, column, out);
        shown.cursor_row = static_cast<std::uint8_t>(row);
        shown.cursor_column = static_cast<std::uint8_t>(column);
        shown.cursor_known = 1;
    } else if (wrote_cells) {
        shown.cursor_known = 0;  // the terminal's cursor is wherever the last cell left it
    }
}

}  // namespace qb::console

/*
 * Turns the cells into UTF-8 text row by row, in a full and a trimmed form. The full form keeps
 * each row at its whole width and is what goes to a file; the trimmed one drops blank rows at the
 * bottom and trailing spaces.
 */
#include "platform/console/screen_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/console/cp437.h"

namespace qb::console {

std::string screen_text(const platform::ScreenMemory& screen) {
    std::string text;
    // Three bytes a cell is the most a code page 437 glyph takes in UTF-8, plus one line feed a
    // row.
    text.reserve(platform::kScreenCells * 3 + platform::kScreenRows);
    for (int row = 0; row < platform::kScreenRows; ++row) {
        for (int column = 0; column < platform::kScreenColumns; ++column)
            text += cp437_utf8(screen.cells[row * platform::kScreenColumns + column].character);
        text += '\n';
    }
    return text;
}

namespace {

bool row_is_blank(const platform::ScreenMemory& screen, int row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
        const std::uint8_t c = screen.cells[row * platform::kScreenColumns + column].character;
        if (c != ' ' && c != 0 && c != 255) return false;
    }
    return true;
}

}  // namespace

std::string farewell_text(const platform::ScreenMemory& screen) {
    int rows = platform::kScreenRows;
    while (rows > 0 && row_is_blank(screen, rows - 1)) --rows;
    // With text down to row 4 and the cursor on row 10, rows goes from 5 to 10, so rows 0 to 9 are
    // written.
    if (screen.cursor_row < platform::kScreenRows && screen.cursor_row > rows)
        rows = screen.cursor_row;
    std::string text;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < platform::kScreenColumns; ++column)
            line += cp437_utf8(screen.cells[row * platform::kScreenColumns + column].character);
        // For a line of spaces only, npos + 1 wraps to 0 and the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\r\n";
    }
    return text;
}

bool write_screen_text(const platform::ScreenMemory& screen, const std::string& path,
                       std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = screen_text(screen);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the test below also catches a late write error.
    out.close();
    if (out) return true;
    *error = "cannot write the screen to " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace qb::console

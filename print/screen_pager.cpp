/*
 * Turns a stream of printed bytes into text in the screen window. pager_start resets the shared
 * g_pager and clears the window; pager_write then moves its row and column byte by byte, while the
 * helpers count the rows written since the user last looked. Where scrolling or clearing would
 * lose such rows, wait_for_reader runs first and pager_seen sets the count back to zero.
 */
#include "print/screen_pager.h"

#include <string>

#include "print/output.h"
#include "print/print_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace qb::printing {
namespace {

constexpr int kWindowRows = kPagerLastRow - kPagerFirstRow + 1;

struct Pager {
    int row = kPagerFirstRow;
    int column = 1;
    int unread_rows = 0;  // rows written to since the user last saw the screen
    // Set once the current row is counted in unread_rows, so that more characters on it do not
    // count it again.
    bool row_touched = false;
};

Pager g_pager;

// Waits for the user before unread lines leave the window.
void wait_for_reader() {
    PromptRows rows;
    ui::locate(25, 1);
    ui::key_legend("Any Key", "Next Page   ");
    ui::key_legend("Esc", "Abort");
    std::string key = ui::read_key();
    rows.restore();
    pager_seen();
    if (ui::is_escape(key) || ui::is_main_menu_key(key)) stop_printing();
}

void clear_window() {
    ColourPair normal = ui::screen_normal();
    ui::scr_fill(ui::screen_fields(), kPagerFirstRow, 1, normal.foreground, normal.background,
                 kWindowRows * 80);
}

void scroll_window() {
    ui::ScreenFields fields = ui::screen_fields();
    // 22 rows of 80 cells at two bytes each, 3520 bytes: rows 2 to 23 move to rows 1 to 22.
    std::string rows(static_cast<std::size_t>((kWindowRows - 1) * 80 * 2), ' ');
    ui::scr_save(fields, kPagerFirstRow + 1, 1, rows);
    ui::scr_restore(fields, kPagerFirstRow, 1, rows);
    ColourPair normal = ui::screen_normal();
    ui::scr_fill(fields, kPagerLastRow, 1, normal.foreground, normal.background, 80);
}

void mark_row_written() {
    if (g_pager.row_touched) return;
    g_pager.row_touched = true;
    ++g_pager.unread_rows;
}

void next_row() {
    if (g_pager.row < kPagerLastRow) {
        ++g_pager.row;
    } else {
        // The wait must come before the scroll, while the top row is still shown.
        if (g_pager.unread_rows >= kWindowRows) wait_for_reader();
        scroll_window();
    }
    g_pager.row_touched = false;
}

void new_page() {
    if (g_pager.unread_rows > 0) wait_for_reader();
    clear_window();
    g_pager.row = kPagerFirstRow;
    g_pager.column = 1;
    g_pager.row_touched = false;
}

void put_character(char c) {
    // Wrapping is put off until the next character, so exactly 80 characters followed by CR LF
    // leave no empty row.
    if (g_pager.column > 80) {
        next_row();
        g_pager.column = 1;
    }
    mark_row_written();
    ColourPair normal = ui::screen_normal();
    ui::scr_write(ui::screen_fields(), g_pager.row, g_pager.column, normal.foreground,
                  normal.background, std::string_view(&c, 1));
    ++g_pager.column;
}

}  // namespace

void pager_start() {
    g_pager = Pager{};
    clear_window();
}

void pager_write(std::string_view bytes) {
    for (char c : bytes) {
        auto code = static_cast<unsigned char>(c);
        if (code >= 32) {
            put_character(c);
        } else if (c == '\r') {
            g_pager.column = 1;
        } else if (c == '\n') {
            mark_row_written();
            next_row();
        } else if (c == '\f') {
            new_page();
        } else if (c == '\b') {
            if (g_pager.column > 1) --g_pager.column;
        } else if (c == '\t') {
            // Tab stops are 9, 17, 25 and so on: column 10 gives 9 / 8 * 8 + 9 = 17. Column 80
            // gives 81, so the next character wraps.
            g_pager.column = (g_pager.column - 1) / 8 * 8 + 9;
        }
    }
}

void pager_seen() {
    g_pager.unread_rows = 0;
}

}  // namespace qb::printing

/*
 * Shows the fields as a paged list and runs a key loop in which the user moves a bar and sets
 * marks, until the choice is accepted or given up. One Selection holds the marks and the current
 * field number; page, row and column are worked out from that number, so a movement only changes
 * the number. After a key, the loop repaints the whole page if the page or many marks changed, and
 * otherwise just the lines involved.
 */
#include "view/field_selection.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "framework/main_menu_return.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "view/screen_text.h"

namespace qb::view {

namespace {

// Three columns of 18 fields per page, from row 4.
constexpr int kFirstRow = 4;
constexpr int kRowsPerColumn = 18;
constexpr int kColumns = 3;
constexpr int kColumnWidth = 26;
constexpr int kPerPage = kRowsPerColumn * kColumns;

// The field list is held by reference and must outlive the selection. marked runs parallel to it,
// indexed by field number with entry 0 unused, which is why count() is one less than the size.
struct Selection {
    const std::vector<FieldDef>& fields;
    std::vector<bool> marked;
    int current = 1;  // field number
    int count() const { return static_cast<int>(fields.size()) - 1; }
};

// Screen place of field i on its page.
int row_of(int i) {
    // Fields run down a column first, then on to the next column. Field 20 is the second of column
    // two: 19 % 54 % 18 = 1 gives row 5, and column_of gives 1 + 19 / 18 * 26 = 27.
    return kFirstRow + (i - 1) % kPerPage % kRowsPerColumn;
}
int column_of(int i) {
    return 1 + (i - 1) % kPerPage / kRowsPerColumn * kColumnWidth;
}
int page_of(int i) {
    // Pages count from 0: fields 1 to 54 are on page 0, field 55 opens page 1.
    return (i - 1) / kPerPage;
}

// Padding to 19 puts the type letter under its "Type" heading and would cut a longer name. The
// fixed total of 25 gives the bar an even length and leaves one blank column before the next list
// column.
std::string line_of(const Selection& s, int i) {
    const FieldDef& field = s.fields[static_cast<std::size_t>(i)];
    std::string line = s.marked[static_cast<std::size_t>(i)] ? " * " : "   ";
    line += field.name.str();
    line.resize(19, ' ');
    line.push_back(field.type);
    line.resize(kColumnWidth - 1, ' ');
    return line;
}

// The colour follows s.current, so current must be updated before the old and new lines are
// redrawn.
void draw_line(const Selection& s, int i) {
    write_cells(i == s.current ? ui::bar_colour() : ui::screen_normal(), row_of(i), column_of(i),
                line_of(s, i));
}

void draw_page(const Selection& s, std::string_view caller_title) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("F i e l d   S e l e c t i o n");
    for (int c = 0; c < kColumns; ++c) {
        write_cells(ui::screen_highlight(), 3, 4 + c * kColumnWidth, "Field");
        write_cells(ui::screen_highlight(), 3, 20 + c * kColumnWidth, "Type");
    }
    const int page = page_of(s.current);
    for (int i = page * kPerPage + 1; i <= std::min(s.count(), (page + 1) * kPerPage); ++i) {
        draw_line(s, i);
    }
    ui::rule_line();
    write_cells(ui::message_normal(), 24, 1, caller_title);
    ui::locate(25, 1);
    ui::key_legend("Space", "Mark  ");
    ui::key_legend("F3", "Select All  ");
    ui::key_legend("F4", "Select All (incl. Memo)  ");
    ui::key_legend("F10", "Accept  ");
    ui::key_legend("Esc", "Cancel");
    ui::hide_cursor();
}

// The next field after the current one whose name starts with `c` (wrapping), or 0.
int next_starting_with(const Selection& s, char c) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int step = 1; step <= s.count(); ++step) {
        // Wraps past the end: with 5 fields and current 5, step 1 gives 5 % 5 + 1 = 1. The last
        // step comes back to the current field, so it is found when it is the only match.
        const int i = (s.current - 1 + step) % s.count() + 1;
        std::string_view name = s.fields[static_cast<std::size_t>(i)].name.view();
        if (!name.empty() && name[0] == wanted) return i;
    }
    return 0;
}

// The field a movement key leads to, or 0 when the key is no movement.
int moved_to(const Selection& s, std::string_view key) {
    const KeyTable& k = platform::session().keys;
    const int n = s.count();
    // At either end the result stays on a valid field, so a key that cannot move further still
    // counts as a movement and does not buzz. std::clamp needs n >= 1, which select_fields
    // ensures.
    auto clamp = [n](int i) { return std::clamp(i, 1, n); };
    if (ui::is_key(key, k.up)) return clamp(s.current - 1);
    if (ui::is_key(key, k.down)) return clamp(s.current + 1);
    if (ui::is_key(key, k.page_up)) return clamp(s.current - kPerPage);
    if (ui::is_key(key, k.page_down)) return clamp(s.current + kPerPage);
    if (ui::is_key(key, k.first_item)) return 1;
    if (ui::is_key(key, k.last_item)) return n;
    if (ui::is_key(key, k.left) || ui::is_key(key, k.column_jump_left)) {
        // One column is 18 fields, so the bar keeps its row even across pages: field 60 leads to
        // field 42, both in row 9. Near the ends clamping wins, and field 5 leads to field 1.
        return clamp(s.current - kRowsPerColumn);
    }
    if (ui::is_key(key, k.right) || ui::is_key(key, k.column_jump_right)) {
        return clamp(s.current + kRowsPerColumn);
    }
    return 0;
}

void mark_all(Selection& s, bool with_memo) {
    for (int i = 1; i <= s.count(); ++i) {
        // Marks are assigned, not added: without with_memo, a memo field marked earlier loses its
        // mark.
        s.marked[static_cast<std::size_t>(i)] =
            with_memo || s.fields[static_cast<std::size_t>(i)].type != 'M';
    }
}

}  // namespace

std::optional<std::vector<bool>> select_fields(const std::vector<FieldDef>& fields,
                                               std::string_view caller_title,
                                               std::vector<bool> marked) {
    Selection s{fields, std::move(marked)};
    // Brings the starting marks to one per entry, whatever length was passed in, including the
    // empty default.
    s.marked.resize(fields.size(), false);
    // An empty list is answered like Esc, before anything is drawn. The modulo in
    // next_starting_with and the clamp in moved_to depend on this.
    if (s.count() < 1) return std::nullopt;
    const KeyTable& k = platform::session().keys;
    draw_page(s, caller_title);
    for (;;) {
        const std::string key = ui::read_key();
        const int before = s.current;
        if (ui::is_main_menu_key(key)) framework::return_to_main_menu();
        if (key == "\x1b") return std::nullopt;
        // The marks are returned even if none is set, so the caller must be ready for an empty
        // choice.
        if (ui::is_key(key, k.f[10])) return s.marked;
        if (const int to = moved_to(s, key); to != 0) {
            s.current = to;
        } else if (key == " ") {
            s.marked[static_cast<std::size_t>(s.current)] =
                !s.marked[static_cast<std::size_t>(s.current)];
        } else if (ui::is_key(key, k.f[3]) || ui::is_key(key, k.f[4])) {
            mark_all(s, ui::is_key(key, k.f[4]));
            // Marks may have changed all over the page, so redrawing two lines would not be
            // enough.
            draw_page(s, caller_title);
            continue;
        } else if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
            const int found = next_starting_with(s, key[0]);
            if (found == 0) ui::low_buzz();
            if (found != 0) s.current = found;
        } else {
            ui::low_buzz();
        }
        if (page_of(before) != page_of(s.current)) {
            draw_page(s, caller_title);
        } else {
            // The first call takes the bar off the old line, the second puts it on the new one.
            // After Space both are the same line, and the redraw shows its changed mark.
            draw_line(s, before);
            draw_line(s, s.current);
        }
    }
}

}  // namespace qb::view

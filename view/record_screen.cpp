/*
 * Paints the record screen from a ViewSession that it reads and does not change.
 * draw_record_screen works in layers: the form page's text, the values over it, the status line,
 * then a command line or a key legend depending on the mode. The value, status and command
 * functions also work alone, each repainting its own part over what is already on the screen.
 */
#include "view/record_screen.h"

#include <string>

#include "db/record_order.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/screen.h"
#include "view/input_form.h"
#include "view/screen_text.h"

namespace qb::view {

// Modes without a word of their own, replace_run among them, show as VIEW.
std::string_view mode_word(Mode mode) {
    switch (mode) {
        case Mode::enter:
            return "ENTER";
        case Mode::change:
            return "CHANGE";
        case Mode::browse:
            return "BROWSE";
        default:
            return "VIEW";
    }
}

void clear_row(int row) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(row);
}

// Prints at the current place and does not position itself, so the caller locates first and the
// items follow one another; the blanks between them are part of `rest`. Leaves the normal colour
// set.
void command_item(std::string_view letter, std::string_view rest) {
    ui::set_colour(ui::screen_highlight());
    ui::print(letter);
    ui::set_colour(ui::screen_normal());
    ui::print(rest);
}

void draw_main_commands(std::string_view other_screen, std::string_view other_rest,
                        std::string_view main_menu_rest) {
    command_item("C", "hange ");
    command_item("E", "nter ");
    command_item(other_screen, other_rest);
    command_item("F", "ind ");
    command_item("L", "ocate  ");
    command_item("D", "elete ");
    command_item("U", "nDelete  ");
    command_item("I", "ndexes  ");
    command_item("M", main_menu_rest);
    command_item("O", "ther");
}

std::string_view shown_on_form(const std::vector<FieldDef>& fields, int field,
                               std::string_view value) {
    // A field number outside the table passes its text through unchanged; a negative one becomes a
    // huge unsigned number and takes the same way out.
    if (static_cast<std::size_t>(field) >= fields.size() ||
        fields[static_cast<std::size_t>(field)].type != 'M') {
        return value;
    }
    // A memo field holds a block number of the memo file, which means nothing to the user.
    return value.find_first_not_of(' ') == std::string_view::npos ? "" : kMemoMarker;
}

void draw_position_value(const ViewSession& v, int position, bool highlight) {
    const FormPosition& at = v.form.positions[static_cast<std::size_t>(position)];
    // Entry 0 holds the null marker and is not a field, so a position that names it, or a number
    // past the values, draws nothing.
    if (at.field <= 0 || at.field >= static_cast<int>(v.values.size())) return;
    const ColourPair colour = highlight ? ui::screen_reverse() : ui::value_colour();
    const std::string& value = v.values[static_cast<std::size_t>(at.field)];
    // Padding to the display width wipes what a longer value left behind: in 10 cells, SMITH is
    // written with five blanks after it.
    write_cells(colour, at.row, at.column,
                padded(shown_on_form(v.fields, at.field, value), at.display_width));
}

void draw_values(const ViewSession& v) {
    for (int p = 0; p < static_cast<int>(v.form.positions.size()); ++p) {
        if (v.form.positions[static_cast<std::size_t>(p)].page == v.page) draw_position_value(v, p);
    }
}

void draw_status_line(const ViewSession& v) {
    const SessionRecord& s = platform::session();
    // The rule goes down first and the words over it, so a marker whose condition has ended
    // disappears.
    ui::rule_line();
    const ColourPair colour = ui::screen_highlight();
    write_cells(colour, kStatusRow, 1, mode_word(v.mode));
    if (s.calc_mode == 0) write_cells(colour, kStatusRow, 8, "Manual");
    if (s.search_list_state == 1) write_cells(colour, kStatusRow, 13, "SEARCH LIST");
    // The label fills columns 25 to 36 and a five-digit record number ends at 41, clear of DEL at
    // 45.
    write_cells(colour, kStatusRow, kRecordColumn, " Record :   " + std::to_string(v.record));
    if (v.deleted && v.mode != Mode::enter) write_cells(colour, kStatusRow, 45, "DEL");
    if (s.display_mode == db::kDisplayDeleted) write_cells(colour, kStatusRow, 50, " DELETED ");
    if (s.display_mode == db::kDisplayNotDeleted) write_cells(colour, kStatusRow, 50, " NOTDEL ");
    write_cells(colour, kStatusRow, 60, " Page : " + std::to_string(v.page));
    write_cells(colour, kStatusRow, 80, v.order.direction < 0 ? "R" : "F");
}

void draw_view_commands(const ViewSession& v) {
    clear_row(25);
    ui::locate(25, 1);
    if (v.other_line) {
        command_item("R", "eplace   ");
        command_item("D", "isplay mode   ");
        command_item("H", "op  ");
        command_item("S", "kip  ");
        command_item("J", "ump   ");
        command_item("O", "ther");
        return;
    }
    draw_main_commands("B", "rowse  ", "ainMenu ");
}

void draw_entry_legend(bool entering) {
    clear_row(25);
    ui::locate(25, 1);
    if (!entering) {
        ui::key_legend("F6", "Calc  ");
        ui::key_legend("F7", "Toggle Recalc  ");
        ui::key_legend("F8", "Restart  ");
        ui::key_legend("F9", "Date  ");
        ui::key_legend("F10", "Save  ");
        ui::key_legend("Esc", "Forget");
        return;
    }
    // With F3 and F4 the whole legend takes 91 columns: one blank between the items, and F9
    // (which still works) left out, make it fit the row.
    ui::key_legend("F3", "Prev Entry ");
    ui::key_legend("F4", "Prev Record ");
    ui::key_legend("F6", "Calc ");
    ui::key_legend("F7", "Toggle Recalc ");
    ui::key_legend("F8", "Restart ");
    ui::key_legend("F10", "Save ");
    ui::key_legend("Esc", "Forget");
}

void draw_record_screen(const ViewSession& v) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    // Pages are numbered from 1 and stored from 0, so page 1 is pages[0]; the caller keeps v.page
    // within the form's pages.
    const FormPage& page = v.form.pages[static_cast<std::size_t>(v.page - 1)];
    for (int row = 1; row <= kFormRows; ++row) {
        const std::string& text = page[static_cast<std::size_t>(row - 1)];
        write_cells(ui::rule_colour(), row, row_column(text), row_text(text));
    }
    // Has to follow the page text, which would otherwise be written over the values.
    draw_values(v);
    draw_status_line(v);
    if (v.mode == Mode::view || v.mode == Mode::browse) {
        draw_view_commands(v);
    } else {
        draw_entry_legend(v.mode == Mode::enter);
    }
}

}  // namespace qb::view

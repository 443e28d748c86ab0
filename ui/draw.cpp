/*
 * Draws the screen's composite parts by writing text and fills into the screen fields. Text
 * printed in sequence goes through a shared print position, while the title bar, rule line and
 * message line write at fixed places and leave that position alone. locate() moves the print
 * position and the cursor together; printing afterwards advances only the position.
 */
#include "ui/draw.h"

#include <cmath>
#include <string>

#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/screen.h"

namespace qb::ui {
namespace {

struct PrintPosition {
    int row = 1;
    int column = 1;
};

PrintPosition& position() {
    static PrintPosition at;
    return at;
}

void write_in(ColourPair colour, int row, int column, std::string_view text) {
    scr_write(screen_fields(), row, column, colour.foreground, colour.background, text);
}

void print_in(ColourPair colour, std::string_view text) {
    write_in(colour, position().row, position().column, text);
    // The column is neither wrapped nor clamped, so it may pass 80 after a long text.
    position().column += static_cast<int>(text.size());
}

}  // namespace

void locate(int row, int column) {
    position() = {row, column};
    place_cursor(row, column);
}

int print_row() {
    return position().row;
}
int print_column() {
    return position().column;
}

void print(std::string_view text) {
    print_in(current_colour(), text);
}

void print_at(int row, int column, std::string_view text) {
    locate(row, column);
    print(text);
}

void clear_line(int row) {
    ColourPair colour = current_colour();
    scr_fill(screen_fields(), row, 1, colour.foreground, colour.background, 80);
}

void clear_screen() {
    ColourPair colour = current_colour();
    scr_fill(screen_fields(), 1, 1, colour.foreground, colour.background, 80 * 25);
    locate(1, 1);
}

int title_column(std::string_view title) {
    // A title of 5 characters gives 37.5 and starts in column 38; one of 7 gives 36.5 and starts
    // in column 36.
    return static_cast<int>(std::nearbyint(40.0 - static_cast<double>(title.size()) / 2.0));
}

void title_bar(std::string_view title) {
    ColourPair colour = key_name_colour();
    scr_fill(screen_fields(), 1, 1, colour.foreground, colour.background, 80);
    write_in(colour, 1, title_column(title), title);
    set_colour(screen_normal());
}

void rule_line() {
    std::string rule(80, static_cast<char>(platform::session().rule_char));
    write_in(rule_colour(), 23, 1, rule);
}

void titled_screen(std::string_view title) {
    // The order matters: clear_screen fills with the current colour and would wipe a title or rule
    // drawn before it.
    set_colour(screen_normal());
    clear_screen();
    title_bar(title);
    rule_line();
}

void key_legend(std::string_view key_name, std::string_view label) {
    // Both colours are passed directly, so the current colour stays as it was.
    print_in(key_name_colour(), key_name);
    print_in(screen_highlight(), label);
}

void message_line(std::string_view text, MessageKind kind) {
    ColourPair colour = kind == MessageKind::error ? message_highlight() : message_normal();
    write_in(colour, 24, 1, text);
}

}  // namespace qb::ui

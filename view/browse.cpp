/*
 * Shows the database's records as a table and runs its key loop, including the screen where
 * columns are resized, inserted, moved, deleted, loaded and saved. run_browse settles on a column
 * definition, fills v.browse.rows from the record order, then draws, reads a key and acts until it
 * returns the next Mode. The rows hold finished cell texts, so moving the cursor inside the screen
 * reads no record, while going past its edge steps the order in v.order. Filling leaves that order
 * away from the current row, so take_row must run before a command that works on the current
 * record.
 */
#include "view/browse.h"

#include <algorithm>
#include <filesystem>

#include "db/file_manager.h"
#include "db/record_buffer.h"
#include "db/record_image.h"
#include "db/record_order.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/host_files.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "view/entry_screen.h"
#include "view/field_selection.h"
#include "view/locate.h"
#include "view/record_screen.h"
#include "view/record_values.h"
#include "view/screen_text.h"
#include "view/view_loop.h"

namespace qb::view {

namespace {

constexpr int kFirstRow = 3;
constexpr int kLastRow = 22;
constexpr int kScreenWidth = 80;
// Stands in the marked column of a deleted record; other records have a blank there.
constexpr char kMark = 4;

const KeyTable& keys() {
    return platform::session().keys;
}

// Tests bit 2 of the session flags; while it is set, the C command buzzes instead of going to
// CHANGE.
bool read_only() {
    return (platform::session().session_flags & 2) != 0;
}

// While this holds, the E and F commands are refused with a buzz.
bool list_in_use() {
    return platform::session().search_list_state == 1;
}

// The parts are joined with nothing between them, so any separator must already be in data_drive
// or data_dir.
std::string brw_name() {
    const SessionRecord& s = platform::session();
    return s.data_drive.str() + s.data_dir.str() + s.database.name.str() + ".BRW";
}

// name.BRW: false when it is missing (nothing said) or unusable (the beep).
bool load_file(BrowseDefinition* definition) {
    std::string host;
    int error = 0;
    if (!platform::resolve_dos_path(brw_name(), false, &host, &error)) {
        if (error != platform::kDosFileNotFound && error != platform::kDosPathNotFound) ui::beep();
        return false;
    }
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and goes on to the read below, while a name that does not exist returns without a beep.
    const auto status = std::filesystem::symlink_status(host, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return false;
    std::string text;
    if (!platform::read_host_file(host, &text)) {
        ui::beep();
        return false;
    }
    // The text is parsed into a separate reading first, so the caller's definition keeps its old
    // content on every failing path.
    BrowseReading reading = read_browse(text);
    if (reading.damaged) {
        ui::beep();
        return false;
    }
    *definition = std::move(reading.definition);
    return true;
}

// Handed to replace_host_file as its test on existing text: it accepts what read_browse can parse
// without finding damage.
bool ours(std::string_view existing) {
    return !read_browse(existing).damaged;
}

// F9: false (with the beep) when nothing was written.
bool save_file(const BrowseDefinition& definition) {
    // A definition of fewer than two columns is not written; the caller answers the false with a
    // beep.
    if (definition.columns.size() < 2) return false;
    std::string host;
    int error = 0;
    if (!platform::resolve_dos_path(brw_name(), true, &host, &error)) return false;
    const SessionRecord& s = platform::session();
    const std::string drive = s.data_drive.str();
    if (!drive.empty() && platform::dos_drive_read_only(drive[0])) return false;
    return platform::replace_host_file(host, write_browse(definition), ours) == 0;
}

// Slot 0 of v.fields is not a field: fields are numbered from 1, so a vector of 6 entries means 5
// fields and the highest field number is 5.
int field_count(const ViewSession& v) {
    return static_cast<int>(v.fields.size()) - 1;
}

// The cell texts of the record in the record buffer.
std::vector<std::string> cells_of(const ViewSession& v, std::uint16_t record, bool deleted) {
    const BrowseDefinition& d = v.browse.definition;
    std::vector<std::string> stored = db::read_field_values();
    bool calculated = false;
    // Field numbers above v.data_fields are calculated fields, which the record does not store.
    // The recomputation is skipped when no column shows one.
    for (const BrowseColumn& c : d.columns) calculated = calculated || c.field > v.data_fields;
    if (calculated) {
        std::vector<std::string> shown = values_from_record(stored, v.fields, date_separator());
        recompute_calculated(v.fields, v.rules, v.form, v.data_fields, record, deleted, &shown);
        // Only the calculated slots are copied over. Data fields stay in stored form, because the
        // loop below does its own conversion by field type, for example dates through
        // stored_to_display.
        stored.resize(v.fields.size());
        for (std::size_t i = static_cast<std::size_t>(v.data_fields) + 1; i < v.fields.size(); ++i)
            stored[i] = shown[i];
    }
    std::vector<std::string> cells;
    cells.reserve(d.columns.size());
    for (const BrowseColumn& c : d.columns) {
        if (c.field == kMarkedColumn) {
            cells.emplace_back(1, deleted ? kMark : ' ');
        } else if (c.field == kRecordNumberColumn) {
            const std::string number = std::to_string(record);
            // Right-aligned in five places, enough for the largest 16-bit record number, 65535:
            // record 42 becomes three blanks and "42".
            cells.push_back(std::string(5 - std::min<std::size_t>(5, number.size()), ' ') + number);
        } else if (!column_valid(c, field_count(v)) ||
                   static_cast<std::size_t>(c.field) >= stored.size()) {
            // A column without a usable field still gets an empty cell, so that cells and columns
            // keep the same indexes.
            cells.emplace_back();
        } else {
            const FieldDef& def = v.fields[static_cast<std::size_t>(c.field)];
            const std::string& value = stored[static_cast<std::size_t>(c.field)];
            if (def.type == 'D') {
                cells.push_back(db::stored_to_display(value, date_separator()));
            } else if (def.type == 'M') {
                cells.emplace_back(kMemoMarker);
            } else if (def.type == 'L') {
                cells.push_back(upper(value));
            } else if (def.type == 'N') {
                // Numbers are fitted to the window, not to the full width, so they stay on the
                // first line of a row. With a window of 6, "123" gets three leading blanks; with a
                // window of 3, "12345" shows as "***" rather than as a cut and misleading number.
                const std::string number = trimmed(value);
                cells.push_back(
                    static_cast<int>(number.size()) > c.window
                        ? std::string(static_cast<std::size_t>(c.window), '*')
                        : std::string(static_cast<std::size_t>(c.window) - number.size(), ' ') +
                              number);
            } else {
                cells.push_back(value);
            }
        }
    }
    return cells;
}

// Combines the session's current record with the position and deleted flag in v.order, so it must
// be called while the order and the record buffer both stand on the wanted record, as they do
// after a successful step.
BrowseRow row_here(const ViewSession& v) {
    const std::uint16_t record = platform::session().database.current_record;
    return {record, v.order.list_position, v.order.deleted, cells_of(v, record, v.order.deleted)};
}

// Puts the order on a row's record (read again, the index cursor re-located).
void go_to(ViewSession& v, const BrowseRow& row) {
    // stay_on is given no record number, so v.record has to be set before the call. The deleted
    // flags are then taken from the row in both places that keep one.
    v.record = row.record;
    stay_on(v, row.list_position);
    v.order.deleted = row.deleted;
    v.deleted = row.deleted;
}

// The screen from `top` down.
void fill_from(ViewSession& v, const BrowseRow& top) {
    BrowseState& b = v.browse;
    const int per_screen = rows_per_screen(b.definition);
    // top may refer to an element of b.rows, as when a caller passes b.rows.front(). It is used
    // here, before clear() destroys that element, and must not be read after that.
    go_to(v, top);
    b.rows.clear();
    b.rows.push_back(row_here(v));
    // Filling the screen is no move of the user's: the direction stays as the last move left it.
    const int direction = v.order.direction;
    // Rows are collected downwards whatever the last move was; quiet is raised just for these
    // steps, and both are put back below.
    v.order.direction = 1;
    v.order.quiet = true;
    while (static_cast<int>(b.rows.size()) < per_screen) {
        const int result = db::step_record(v.order);
        // Any result other than a found record ends the filling, so the screen can be short, but
        // it has at least the top row.
        if (result != db::kStepFound) break;
        b.rows.push_back(row_here(v));
    }
    v.order.quiet = false;
    v.order.direction = direction;
    // A short screen pulls the cursor up: with 3 rows, a cursor on row 7 goes to row 2.
    b.row = std::clamp(b.row, 0, static_cast<int>(b.rows.size()) - 1);
}

// The screen from the record in the record buffer (v.record), which becomes the first row.
void fill_from_current(ViewSession& v) {
    // The cells may stay empty because fill_from takes just the record, position and deleted flag
    // from top and builds the texts anew.
    BrowseRow top{v.record, v.order.list_position, v.deleted, {}};
    v.browse.row = 0;
    fill_from(v, top);
}

// One step from a row in `direction`: true with the record in the record buffer.
bool step_from(ViewSession& v, const BrowseRow& from, int direction) {
    // The order may stand on another row after filling or an earlier step, so it is brought to the
    // starting row first. Unlike fill_from, this leaves the new direction in v.order, where it
    // records the user's last move.
    go_to(v, from);
    v.order.direction = direction;
    v.order.quiet = true;
    const int result = db::step_record(v.order);
    v.order.quiet = false;
    return result == db::kStepFound;
}

// Gives the 1-based screen column, counted from the leftmost shown column: if that starts at 20
// and this one at 31, the result is 12.
int screen_x(const BrowseState& b, int column) {
    const BrowseColumn& first = b.definition.columns[static_cast<std::size_t>(b.left)];
    return b.definition.columns[static_cast<std::size_t>(column)].start - first.start + 1;
}

// A column counts as shown when its whole window fits: a window of 10 at x 71 ends at 80 and fits,
// at x 72 it ends at 81 and does not.
bool column_shown(const BrowseState& b, int column) {
    if (column < b.left) return false;
    const BrowseColumn& c = b.definition.columns[static_cast<std::size_t>(column)];
    return screen_x(b, column) + c.window - 1 <= kScreenWidth;
}

// Scrolls as little as it can: left to the column itself, or right one column at a time until its
// window fits. It stops once the column is the leftmost one, so even a window wider than the
// screen cannot keep the loop going.
void keep_column_shown(BrowseState& b) {
    if (b.column < b.left) b.left = b.column;
    while (!column_shown(b, b.column) && b.left < b.column) ++b.left;
}

std::string heading(const ViewSession& v, const BrowseColumn& c) {
    if (c.field == kRecordNumberColumn) return "Rec.No";
    if (c.field == kMarkedColumn || !column_valid(c, field_count(v))) return "";
    return v.fields[static_cast<std::size_t>(c.field)].name.str();
}

void draw_commands(const BrowseState& b) {
    clear_row(25);
    ui::locate(25, 1);
    // The O key switches between the two command lines, and the letters mean different things on
    // each; run_browse checks the same flag.
    if (b.other_line) {
        command_item("D", "isplay_mode   ");
        command_item("H", "op  ");
        command_item("J", "ump   ");
        command_item("R", "e-arrange   ");
        command_item("O", "ther");
        return;
    }
    draw_main_commands("V", "iew  ", "ainMenu  ");
}

void draw_rows(const ViewSession& v, const std::vector<BrowseRow>& rows, int current) {
    const BrowseState& b = v.browse;
    const BrowseDefinition& d = b.definition;
    const int lines = lines_per_row(d);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const BrowseRow& row = rows[static_cast<std::size_t>(r)];
        for (int c = b.left; c < static_cast<int>(d.columns.size()) && column_shown(b, c); ++c) {
            const BrowseColumn& column = d.columns[static_cast<std::size_t>(c)];
            // Cells are indexed by column number, so rows built for an older set of columns must
            // not be drawn. After a change to the definition they are refilled first.
            const std::string& cell = row.cells[static_cast<std::size_t>(c)];
            const ColourPair colour = r != current    ? ui::screen_normal()
                                      : c == b.column ? ui::screen_reverse()
                                                      : ui::screen_highlight();
            for (int k = 0; k < lines; ++k) {
                // A long cell is cut into window-sized pieces, one for each line of the row. With
                // a window of 10 and a full width of 25, three lines take the text from offsets 0,
                // 10 and 20; lines past the end of the text are blank.
                const std::size_t from = static_cast<std::size_t>(k * column.window);
                const std::string part =
                    from < cell.size() && from < static_cast<std::size_t>(column.full)
                        ? cell.substr(from, static_cast<std::size_t>(column.window))
                        : "";
                write_cells(colour, kFirstRow + r * lines + k, screen_x(b, c),
                            padded(part, column.window));
            }
        }
    }
}

void draw_table(const ViewSession& v, const std::vector<BrowseRow>& rows, int current) {
    const BrowseState& b = v.browse;
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    const BrowseDefinition& d = b.definition;
    for (int c = b.left; c < static_cast<int>(d.columns.size()) && column_shown(b, c); ++c) {
        const BrowseColumn& column = d.columns[static_cast<std::size_t>(c)];
        write_cells(c == b.column ? ui::screen_highlight() : ui::rule_colour(), 1, screen_x(b, c),
                    padded(heading(v, column).substr(0, static_cast<std::size_t>(column.window)),
                           column.window));
    }
    draw_rows(v, rows, current);
    draw_status_line(v);
}

void draw(ViewSession& v) {
    BrowseState& b = v.browse;
    if (!b.rows.empty()) {
        const BrowseRow& row = b.rows[static_cast<std::size_t>(b.row)];
        // Keeps v.record and v.deleted in step with the highlighted row on each redraw. The record
        // buffer and the order are not moved by this.
        v.record = row.record;
        v.deleted = row.deleted;
    }
    v.mode = Mode::browse;
    draw_table(v, b.rows, b.row);
    if (v.runs.locate.mode) draw_locate_legend();
    draw_commands(b);
    ui::hide_cursor();
}

// Hop's view of BROWSE: the record reached as the only row (the order is not disturbed).
void show_hop(const ViewSession& v) {
    // Builds a temporary row and leaves b.rows alone; run_browse's screen is rebuilt by
    // refill_at_current when the hop ends.
    BrowseRow row{v.record, v.order.list_position, v.deleted, cells_of(v, v.record, v.deleted)};
    draw_table(v, {row}, 0);
}

void first_or_last(ViewSession& v, bool first) {
    BrowseState& b = v.browse;
    const int result = first ? db::first_record(v.order) : db::last_record(v.order);
    // An interrupted search is treated like a found record and goes on to fill the screen; other
    // failures buzz and leave the rows as they were.
    if (result != db::kStepFound && result != db::kStepInterrupted) {
        ui::low_buzz();
        return;
    }
    const int per_screen = rows_per_screen(b.definition);
    if (first) {
        // fill_from_current starts from v.record, so the record just reached has to be copied
        // there first.
        v.record = platform::session().database.current_record;
        v.deleted = v.order.deleted;
        b.row = 0;
        fill_from_current(v);
        return;
    }
    // The last page: the last record at the bottom.
    BrowseRow top = row_here(v);
    int count = 1;
    v.order.quiet = true;
    // Walks back to find the row that puts the last record at the bottom. No direction is set
    // here: the steps use the one v.order holds after last_record. With room for 20 rows and 7
    // records, count ends at 7 and top is the first record.
    while (count < per_screen && db::step_record(v.order) == db::kStepFound) {
        top = BrowseRow{platform::session().database.current_record,
                        v.order.list_position,
                        v.order.deleted,
                        {}};
        ++count;
    }
    v.order.quiet = false;
    b.row = count - 1;
    fill_from(v, top);
    // fill_from may have found a different number of rows than were counted, so the cursor is set
    // to the actual last row.
    b.row = static_cast<int>(b.rows.size()) - 1;
}

// A move ran into an end of the order (the index's "no further entry" or "no earlier entry"):
// the buzz, the direction turns back into the order, and Locate, Hop and Replace end.
void end_reached(ViewSession& v, int direction) {
    ui::low_buzz();
    v.order.direction = -direction;
    v.runs.locate.mode = false;
    v.runs.replace.running = false;
}

void move_down(ViewSession& v) {
    BrowseState& b = v.browse;
    // Inside the screen just the cursor moves; the order is stepped only from the bottom row.
    if (b.row + 1 < static_cast<int>(b.rows.size())) {
        ++b.row;
        return;
    }
    if (!step_from(v, b.rows.back(), 1)) {
        end_reached(v, 1);
        return;
    }
    BrowseRow next = row_here(v);
    // A full screen loses its top row to make room, while a short one simply grows.
    if (static_cast<int>(b.rows.size()) >= rows_per_screen(b.definition)) {
        b.rows.erase(b.rows.begin());
    }
    b.rows.push_back(std::move(next));
    b.row = static_cast<int>(b.rows.size()) - 1;
}

void move_up(ViewSession& v) {
    BrowseState& b = v.browse;
    if (b.row > 0) {
        --b.row;
        return;
    }
    if (!step_from(v, b.rows.front(), -1)) {
        end_reached(v, -1);
        return;
    }
    // The new row is added before the size is tested, hence the strict comparison here against the
    // >= in move_down; both keep the screen within rows_per_screen.
    b.rows.insert(b.rows.begin(), row_here(v));
    if (static_cast<int>(b.rows.size()) > rows_per_screen(b.definition)) b.rows.pop_back();
    b.row = 0;
}

void page_down(ViewSession& v) {
    BrowseState& b = v.browse;
    if (!step_from(v, b.rows.back(), 1)) {
        // With nothing below the screen, the first press takes the cursor to the bottom row; the
        // end is signalled when it is already there.
        if (b.row + 1 >= static_cast<int>(b.rows.size())) end_reached(v, 1);
        b.row = static_cast<int>(b.rows.size()) - 1;
        return;
    }
    // fill_from_current resets the cursor to the top, so its row is saved and put back, limited to
    // the new page: row 12 on a page of 5 rows becomes row 4.
    const int row = b.row;
    v.record = platform::session().database.current_record;
    v.deleted = v.order.deleted;
    fill_from_current(v);
    b.row = std::min(row, static_cast<int>(b.rows.size()) - 1);
}

void page_up(ViewSession& v) {
    BrowseState& b = v.browse;
    if (!step_from(v, b.rows.front(), -1)) {
        if (b.row == 0) end_reached(v, -1);
        b.row = 0;
        return;
    }
    BrowseRow top{
        platform::session().database.current_record, v.order.list_position, v.order.deleted, {}};
    v.order.quiet = true;
    // step_from has already gone back one record, so the count starts at 1: a 20-row screen takes
    // up to 19 more steps. If just 5 records lie above, top is the first of them and the page
    // overlaps the old one.
    for (int i = 1; i < rows_per_screen(b.definition); ++i) {
        if (db::step_record(v.order) != db::kStepFound) break;
        top = BrowseRow{platform::session().database.current_record,
                        v.order.list_position,
                        v.order.deleted,
                        {}};
    }
    v.order.quiet = false;
    fill_from(v, top);
}

// The next column in `direction` that shows something; -1 when there is none.
int next_column(const ViewSession& v, int from, int direction) {
    const auto& columns = v.browse.definition.columns;
    // from itself is not examined, so -1 going right finds the first usable column and the column
    // count going left finds the last.
    for (int c = from + direction; c >= 0 && c < static_cast<int>(columns.size()); c += direction) {
        if (column_valid(columns[static_cast<std::size_t>(c)], field_count(v))) return c;
    }
    return -1;
}

void column_to(ViewSession& v, int column) {
    // Takes the -1 of next_column directly: it buzzes and leaves the cursor where it was.
    if (column < 0) {
        ui::low_buzz();
        return;
    }
    v.browse.column = column;
    keep_column_shown(v.browse);
}

// Tab / Shift-Tab: the window moves one screen of columns.
void shift_window(ViewSession& v, int direction) {
    BrowseState& b = v.browse;
    const int n = static_cast<int>(b.definition.columns.size());
    if (direction > 0) {
        // Finds the last column that fits completely; the next window begins right after it, so a
        // partly fitting column is not skipped.
        int last = b.left;
        while (last + 1 < n && column_shown(b, last + 1)) ++last;
        if (last + 1 >= n) {
            // No columns are left beyond the window, so the cursor goes to the last usable one
            // instead.
            column_to(v, next_column(v, n, -1));
            return;
        }
        b.left = last + 1;
    } else {
        if (b.left == 0) {
            column_to(v, next_column(v, -1, 1));
            return;
        }
        // The old left edge is where the new window should end. Columns are added on the left
        // while the span up to that edge is at most 80: with the edge at 161, a column starting at
        // 81 still fits and one starting at 80 does not.
        const int end = b.definition.columns[static_cast<std::size_t>(b.left)].start;
        int left = b.left;
        while (left > 0 && end - b.definition.columns[static_cast<std::size_t>(left - 1)].start <=
                               kScreenWidth) {
            --left;
        }
        b.left = left;
    }
    // The cursor goes to the first usable column from the new left edge on, or to the edge itself
    // when there is none.
    int c = next_column(v, b.left - 1, 1);
    if (c < 0) c = b.left;
    b.column = c;
    keep_column_shown(b);
}

// The current row's record in the record buffer and the screen values.
void take_row(ViewSession& v) {
    BrowseState& b = v.browse;
    // go_to also sets v.deleted from the row, which the next call passes on, so the two calls must
    // stay in this order.
    go_to(v, b.rows[static_cast<std::size_t>(b.row)]);
    take_current_record(v, v.deleted);
}

// After a command that moved to another record: the screen from it.
void refill_at_current(ViewSession& v) {
    // A zero record number means there is no record to start from, so the screen begins at the
    // first record of the order.
    if (platform::session().database.current_record == 0 || v.record == 0) {
        first_or_last(v, true);
        return;
    }
    fill_from_current(v);
}

// ---- Re-arranging ----

void rearrange_legend() {
    ui::set_colour(ui::screen_highlight());
    ui::print_at(23, 1, "BROWSE:RE-ARRANGE ");
    clear_row(25);
    ui::locate(25, 1);
    ui::key_legend("F2", "Width  ");
    ui::key_legend("F3", "Insert  ");
    ui::key_legend("F4", "Move  ");
    ui::key_legend("F5", "Delete  ");
    ui::key_legend("F7", "Re-load  ");
    ui::key_legend("F8", "Re-Design  ");
    ui::key_legend("F9", "Save  ");
    ui::key_legend("F10", "Continue");
}

void redraw_rearranged(ViewSession& v) {
    BrowseState& b = v.browse;
    // Positions have to be laid out again before keep_column_shown uses them. The rows are
    // refilled as well, since their cells follow the columns and the number of lines per row may
    // have changed.
    lay_out(&b.definition);
    b.column = std::clamp(b.column, 0, static_cast<int>(b.definition.columns.size()) - 1);
    b.left = std::min(b.left, b.column);
    keep_column_shown(b);
    if (!b.rows.empty()) fill_from(v, b.rows.front());
    draw(v);
    rearrange_legend();
}

void adjust_width(ViewSession& v) {
    BrowseState& b = v.browse;
    const KeyTable& k = keys();
    for (;;) {
        BrowseColumn& c = b.definition.columns[static_cast<std::size_t>(b.column)];
        clear_row(24);
        ui::locate(24, 1);
        ui::set_colour(ui::screen_normal());
        ui::print("Adjust width by using " + std::string(1, '\x18') + " and " +
                  std::string(1, '\x19') + "     Adjust window by using " + std::string(1, '\x1b') +
                  " and " + std::string(1, '\x1a'));
        clear_row(25);
        ui::locate(25, 1);
        ui::print(" Width : " + std::to_string(c.full) +
                  "  Window width : " + std::to_string(c.window) + "   Press Enter when done");
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        // Enter and Escape both end here with the widths as they are; nothing is undone.
        if (key == "\r" || ui::is_escape(key)) break;
        // The keys keep the window between 1 and the smaller of the full width and
        // kMaxWindowWidth. Narrowing the full width drags the window along: 10 and 10 become 9 and
        // 9, while widening leaves the window alone.
        if (ui::is_key(key, k.up) && c.full < kMaxFullWidth) {
            ++c.full;
        } else if (ui::is_key(key, k.down) && c.full > 1) {
            --c.full;
            c.window = std::min(c.window, c.full);
        } else if (ui::is_key(key, k.right) && c.window < std::min(c.full, kMaxWindowWidth)) {
            ++c.window;
        } else if (ui::is_key(key, k.left) && c.window > 1) {
            --c.window;
        } else {
            ui::low_buzz();
            continue;
        }
        redraw_rearranged(v);
    }
    clear_row(24);
}

void insert_columns(ViewSession& v) {
    BrowseState& b = v.browse;
    std::optional<std::vector<bool>> marked =
        select_fields(v.fields, "Select Browse mode field(s)");
    if (!marked) return;
    // New columns go to the right of the cursor in field order: with the cursor on index 2 and
    // fields 1 and 4 marked, they land at 3 and 4.
    int at = b.column + 1;
    for (std::size_t i = 1; i < marked->size(); ++i) {
        if (!(*marked)[i]) continue;
        // When the limit is reached, the columns already inserted stay and the remaining marks are
        // dropped.
        if (static_cast<int>(b.definition.columns.size()) >= kMaxBrowseColumns) {
            ui::beep();
            break;
        }
        // A field wider than kMaxWindowWidth gets a narrower window and continues on further lines
        // of the row. The leading 1 is a provisional start, as the caller redraws through lay_out.
        const int full = column_width(v.fields[i]);
        b.definition.columns.insert(
            b.definition.columns.begin() + at,
            {1, static_cast<int>(i), full, std::min(full, kMaxWindowWidth)});
        ++at;
    }
}

void move_column(ViewSession& v) {
    BrowseState& b = v.browse;
    const KeyTable& k = keys();
    int target = b.column;
    for (;;) {
        clear_row(24);
        ui::message_line("Select destination and press Enter", ui::MessageKind::notice);
        ui::set_colour(ui::screen_highlight());
        ui::print_at(24, 40, "Column " + std::to_string(target + 1));
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        if (ui::is_escape(key)) break;
        if (key == "\r") {
            // Copied before the erase destroys it. target is the index the column will have at the
            // end: moving A in A B C D from 0 to 2 leaves B C D, and inserting at 2 gives B C A D.
            // The highest target, one less than the column count, is then the end position, which
            // insert accepts.
            BrowseColumn moving = b.definition.columns[static_cast<std::size_t>(b.column)];
            b.definition.columns.erase(b.definition.columns.begin() + b.column);
            b.definition.columns.insert(b.definition.columns.begin() + target, moving);
            b.column = target;
            break;
        }
        const int last = static_cast<int>(b.definition.columns.size()) - 1;
        if (ui::is_key(key, k.right) && target < last) {
            ++target;
        } else if (ui::is_key(key, k.left) && target > 0) {
            --target;
        } else {
            ui::low_buzz();
        }
    }
    clear_row(24);
}

void rearrange(ViewSession& v) {
    BrowseState& b = v.browse;
    const KeyTable& k = keys();
    redraw_rearranged(v);
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        const int n = static_cast<int>(b.definition.columns.size());
        if (ui::is_key(key, k.f[10]) || ui::is_escape(key)) return;
        if (ui::is_key(key, k.right) || ui::is_key(key, k.left)) {
            // Steps through every column, including those next_column would skip, so that an
            // unusable one can be reached and deleted.
            const int c = b.column + (ui::is_key(key, k.right) ? 1 : -1);
            if (c < 0 || c >= n) {
                ui::low_buzz();
                continue;
            }
            b.column = c;
        } else if (ui::is_key(key, k.f[2])) {
            adjust_width(v);
        } else if (ui::is_key(key, k.f[3]) && n < kMaxBrowseColumns) {
            insert_columns(v);
        } else if (ui::is_key(key, k.f[4]) && n >= 2) {
            // The last remaining column cannot be deleted, because the cursor and the drawing need
            // at least one.
            move_column(v);
        } else if (ui::is_key(key, k.f[5]) && n > 1) {
            b.definition.columns.erase(b.definition.columns.begin() + b.column);
        } else if (ui::is_key(key, k.f[7])) {
            BrowseDefinition loaded;
            if (load_file(&loaded)) {
                b.definition = std::move(loaded);
            } else {
                // load_file says nothing about a missing file, so the failure is signalled here;
                // the present columns are kept.
                ui::beep();
            }
            b.column = 0;
            b.left = 0;
        } else if (ui::is_key(key, k.f[8])) {
            b.definition = default_browse(v.fields);
            b.column = 0;
            b.left = 0;
        } else if (ui::is_key(key, k.f[9])) {
            if (!save_file(b.definition)) ui::beep();
            // Saving and refused keys change no column, so they skip the redraw below.
            continue;
        } else {
            ui::low_buzz();
            continue;
        }
        redraw_rearranged(v);
    }
}

bool other_command(ViewSession& v, char c) {
    BrowseState& b = v.browse;
    switch (c) {
        case 'D':
            // A false result leaves the screen and its rows as they were.
            if (!db::choose_display_mode()) return true;
            b.row = 0;
            if (first_in_display_mode(v)) {
                fill_from_current(v);
            } else {
                b.rows.clear();  // nothing to show in this mode: VIEW, with the beep
            }
            return true;
        case 'H':
            run_hop(v, 1, show_hop);
            refill_at_current(v);
            return true;
        case 'J':
            jump(v);
            refill_at_current(v);
            return true;
        case 'R':
            // Puts the main command line back for when the rearranging ends.
            b.other_line = false;
            rearrange(v);
            lay_out(&b.definition);
            if (!b.rows.empty()) fill_from(v, b.rows.front());
            return true;
        default:
            return false;
    }
}

}  // namespace

int rows_per_screen(const BrowseDefinition& definition) {
    // 20 lines divided by the height of a row: three-line rows give 6 per screen. A row taller
    // than the table still counts as one, so paging and filling have something to work with.
    return std::max(1, (kLastRow - kFirstRow + 1) / lines_per_row(definition));
}

Mode run_browse(ViewSession& v) {
    BrowseState& b = v.browse;
    if (!b.loaded) {
        // The file is tried once for this state; later entries keep the definition, including
        // columns rearranged in the meantime. A failed load leaves it empty, which selects the
        // default columns below.
        b.loaded = true;
        if (!load_file(&b.definition)) b.definition = BrowseDefinition{};
    }
    if (b.definition.columns.empty()) b.definition = default_browse(v.fields);
    if (b.definition.columns.empty() || platform::session().database.record_count == 0) {
        ui::beep();
        return Mode::view;
    }
    b.column = std::clamp(b.column, 0, static_cast<int>(b.definition.columns.size()) - 1);
    if (!column_valid(b.definition.columns[static_cast<std::size_t>(b.column)], field_count(v))) {
        const int c = next_column(v, -1, 1);
        b.column = c < 0 ? 0 : c;
    }
    keep_column_shown(b);
    // Back from CHANGE: the same screen where it can be; else from the current record.
    const std::uint16_t current = v.record;
    if (!b.rows.empty() && current != 0) {
        fill_from(v, b.rows.front());
        const auto at = std::find_if(b.rows.begin(), b.rows.end(),
                                     [&](const BrowseRow& row) { return row.record == current; });
        if (at == b.rows.end()) {
            v.record = current;
            stay_on(v, v.order.list_position);
            refill_at_current(v);
        } else {
            b.row = static_cast<int>(at - b.rows.begin());
        }
    } else {
        refill_at_current(v);
    }
    const KeyTable& k = keys();
    for (;;) {
        // Every command below relies on at least one row, so an empty screen goes back to VIEW
        // before anything indexes b.rows.
        if (b.rows.empty()) {
            ui::beep();
            return Mode::view;
        }
        draw(v);
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        // Keys that are not a single character become a zero, which matches none of the command
        // letters.
        const char c = key.size() == 1 ? upper(key[0]) : '\0';
        if (ui::is_escape(key)) {
            // The first Escape just closes the second command line; another one is needed to leave
            // the table.
            if (b.other_line) {
                b.other_line = false;
                continue;
            }
            if (!b.from_view) leave_qxview(v);
            b.from_view = false;
            take_row(v);
            return Mode::view;
        }
        if (ui::is_key(key, k.down)) {
            move_down(v);
        } else if (ui::is_key(key, k.up)) {
            move_up(v);
        } else if (ui::is_key(key, k.page_down)) {
            page_down(v);
        } else if (ui::is_key(key, k.page_up)) {
            page_up(v);
        } else if (ui::is_key(key, k.right) || ui::is_key(key, k.left)) {
            column_to(v, next_column(v, b.column, ui::is_key(key, k.right) ? 1 : -1));
        } else if (ui::is_key(key, k.five_forward) || ui::is_key(key, k.five_back)) {
            shift_window(v, ui::is_key(key, k.five_forward) ? 1 : -1);
        } else if (ui::is_key(key, k.first_column)) {
            column_to(v, next_column(v, -1, 1));
        } else if (ui::is_key(key, k.last_column)) {
            column_to(v, next_column(v, static_cast<int>(b.definition.columns.size()), -1));
        } else if (ui::is_key(key, k.column_jump_left) || ui::is_key(key, k.column_jump_right)) {
            // Goes to the top or bottom row of the present screen and to the first usable column,
            // without reading a record.
            b.row = ui::is_key(key, k.column_jump_left) ? 0 : static_cast<int>(b.rows.size()) - 1;
            b.left = 0;
            column_to(v, next_column(v, -1, 1));
        } else if (ui::is_key(key, k.first_item) || ui::is_key(key, k.last_item)) {
            first_or_last(v, ui::is_key(key, k.first_item));
        } else if (v.runs.locate.mode && (ui::is_key(key, k.f[9]) || ui::is_key(key, k.f[10]))) {
            take_row(v);
            if (ui::is_key(key, k.f[10])) {
                continue_locate(v);
            } else {
                end_locate(v);
            }
            refill_at_current(v);
        } else if (c == 'Z') {
            take_row(v);
            run_hop(v, -1, show_hop);
            refill_at_current(v);
        } else if (c == 'O') {
            b.other_line = !b.other_line;
        } else if (b.other_line) {
            // While the second command line is up, the remaining letters go to other_command, so D
            // chooses the display mode here instead of deleting. This test must therefore stay
            // ahead of the main letters, while Z and O above work on both lines.
            take_row(v);
            if (!other_command(v, c)) ui::low_buzz();
        } else if (c == 'V') {
            take_row(v);
            b.from_view = false;
            b.view_from_browse = true;
            return Mode::view;
        } else if (c == 'M') {
            leave_qxview(v);
        } else if (c == 'C') {
            if (read_only()) {
                ui::low_buzz();
                continue;
            }
            take_row(v);
            // The rows are kept while CHANGE runs, which lets run_browse bring the same screen
            // back afterwards.
            v.came_from = Mode::browse;
            return Mode::change;
        } else if (c == 'D' || c == 'U') {
            take_row(v);
            mark_deleted(v, c == 'D');
            // Just this row is rebuilt. cells_of can read its values because take_row has put the
            // record in the buffer, and calculated fields are worked out again with the new
            // deleted flag.
            BrowseRow& row = b.rows[static_cast<std::size_t>(b.row)];
            row.deleted = v.deleted;
            row.cells = cells_of(v, row.record, row.deleted);
        } else if (c == 'E') {
            if (list_in_use()) {
                ui::low_buzz();
                continue;
            }
            v.came_from = Mode::browse;
            return Mode::enter;
        } else if (c == 'F') {
            if (list_in_use()) {
                ui::low_buzz();
                continue;
            }
            take_row(v);
            find_record(v);
            refill_at_current(v);
        } else if (c == 'L') {
            take_row(v);
            start_locate(v);
            refill_at_current(v);
        } else if (c == 'I') {
            take_row(v);
            choose_order(v);
            refill_at_current(v);
        } else {
            ui::low_buzz();
        }
    }
}

}  // namespace qb::view

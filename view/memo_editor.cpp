/*
 * Runs the full-screen memo editor and ties it to VIEW and to the entry screen. A memo is loaded
 * into the far buffer, copied into a MemoText, edited in a loop that draws, reads a key and
 * applies it, and stored only when F10 or Alt-F10 ends a changed text. Both ways in go through
 * edit_field_memo, which puts the new reference into v.values. VIEW then rewrites the record at
 * once, while the entry screen just carries on with the changed value.
 */
#include "view/memo_editor.h"

#include "db/index_keys.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "view/entry_screen.h"
#include "view/memo_store.h"
#include "view/record_rewrite.h"
#include "view/record_screen.h"
#include "view/view_loop.h"

namespace qb::view {

namespace {

namespace keys = platform::keys;

constexpr int kTextColumn = 7;
constexpr int kStatusRow = 23;

// Writes every window row on each call, so rows past the last line are blanked and nothing stays
// behind from lines that were deleted or scrolled away.
void draw_window(const MemoText& m) {
    const ColourPair colour = ui::screen_normal();
    const ui::ScreenFields fields = ui::screen_fields();
    const auto& lines = m.lines();
    for (int row = 0; row < kMemoWindowRows; ++row) {
        const int l = m.top() + row;
        // One cell more than the longest line, because the cursor can stand just after 67
        // characters: the text fills columns 7 to 73 and the spare cell is column 74.
        std::string cells(kMemoLineWidth + 1, ' ');
        if (l < static_cast<int>(lines.size())) {
            const MemoText::Line& line = lines[static_cast<std::size_t>(l)];
            for (std::size_t i = line.start; i < line.end && i - line.start < cells.size(); ++i) {
                cells[i - line.start] = m.shown(i);
            }
        }
        ui::scr_write(fields, row + 1, kTextColumn, colour.foreground, colour.background, cells);
    }
}

// Called again on each turn of the editor loop, since the Insert key changes the word at column
// 60. Read only is tested first and hides the insert state.
void draw_frame(const MemoText& m, std::string_view field_name) {
    ui::rule_line();
    const ColourPair colour = ui::screen_highlight();
    const ui::ScreenFields fields = ui::screen_fields();
    ui::scr_write(fields, kStatusRow, 3, colour.foreground, colour.background,
                  " MEMO : " + std::string(field_name) + " ");
    ui::scr_write(fields, kStatusRow, 60, colour.foreground, colour.background,
                  m.read_only()     ? " READ ONLY "
                  : m.insert_mode() ? " Insert "
                                    : " Overwrite ");
}

void draw_legend(bool from_entry) {
    clear_row(25);
    ui::locate(25, 1);
    ui::key_legend("Esc", from_entry ? "Abort to Change/Enter   " : "Abort to VIEW    ");
    ui::key_legend("F10", "Save  ");
}

void place_cursor(const MemoText& m) {
    ui::place_cursor(m.cursor_line() - m.top() + 1, kTextColumn + m.cursor_column());
    if (m.insert_mode()) {
        ui::show_insert_cursor();
    } else {
        ui::show_overwrite_cursor();
    }
}

// Special keys arrive as two bytes, a NUL and then the scan code. The size test comes first, so
// shorter keys are never indexed out of range.
bool extended(const std::string& key, unsigned char scan) {
    return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == scan;
}

// One key; false when it was refused.
bool apply(MemoText& m, const std::string& key) {
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        if (c == keys::kEnter) return m.new_line();
        if (c == keys::kBackspace) return m.backspace();
        if (c == keys::kClearField) return m.delete_line();
        // Without this test character 141 would pass the next one and enter the text as a soft
        // line break.
        if (c == keys::kTab || c == '\n' || c == 141 || c == 173) return true;  // ignored
        if (c >= 32) return m.type(c);
        return true;
    }
    // The results of the cursor moves are dropped, so an arrow key at the edge of the text does
    // not buzz; only a refused change returns false.
    if (extended(key, keys::kScanInsert)) {
        m.toggle_insert();
    } else if (extended(key, keys::kScanDelete)) {
        return m.delete_char();
    } else if (extended(key, keys::kScanLeft)) {
        m.left();
    } else if (extended(key, keys::kScanRight)) {
        m.right();
    } else if (extended(key, keys::kScanHome)) {
        m.home();
    } else if (extended(key, keys::kScanEnd)) {
        m.end();
    } else if (extended(key, keys::kScanUp)) {
        m.up();
    } else if (extended(key, keys::kScanDown)) {
        m.down();
    } else if (extended(key, keys::kScanPageUp)) {
        m.page_up();
    } else if (extended(key, keys::kScanPageDown)) {
        m.page_down();
    } else if (extended(key, keys::kScanCtrlHome)) {
        m.window_top();
    } else if (extended(key, keys::kScanCtrlEnd)) {
        m.window_bottom();
    } else if (extended(key, keys::kScanCtrlPageUp)) {
        m.text_start();
    } else if (extended(key, keys::kScanCtrlPageDown)) {
        m.text_end();
    } else if (extended(key, keys::kScanCtrlLeft)) {
        m.word_left();
    } else if (extended(key, keys::kScanCtrlRight)) {
        m.word_right();
    }
    return true;  // Shift-Tab and other keys are ignored
}

void too_long_notice() {
    clear_row(24);
    ui::message_line("Memo too long for the editor: only its beginning is shown; it is not changed",
                     ui::MessageKind::error);
}

struct OpenedMemo {
    bool ok = false;
    bool too_long = false;
    std::string text;
};

// A blank field value becomes the ten-space reference, which loads as an empty text; otherwise
// only the first ten characters are used. The text is copied out because the far buffer is
// overwritten by the next load or store.
OpenedMemo open_memo(const std::string& reference) {
    OpenedMemo opened;
    const std::string block =
        rtrim_len(reference) == 0 ? std::string(10, ' ') : reference.substr(0, 10);
    const MemoLoad load = load_memo(block);
    if (load == MemoLoad::failed) return opened;
    opened.ok = true;
    opened.too_long = load == MemoLoad::too_long;
    opened.text = std::string(memo_buffer_text());
    return opened;
}

bool read_only_session() {
    return (platform::session().session_flags & 2) != 0;
}

// Opens, edits and (on F10 with changes) writes the memo of `field`; true when a new reference
// was put into v.values[field].
bool edit_field_memo(ViewSession& v, int field, bool from_entry) {
    // This refers straight into v.values, so the assignment at the end hands the new memo to the
    // caller. On each earlier return the field keeps its old reference.
    std::string& value = v.values[static_cast<std::size_t>(field)];
    const OpenedMemo opened = open_memo(value);
    if (!opened.ok) return false;
    // Either condition makes the text refuse changes, so changed() stays false and F10 cannot lead
    // to store_memo with a cut text.
    MemoText m(opened.text, kMemoTextLimit, opened.too_long || read_only_session());
    const MemoEditEnd end = run_memo_editor(m, v.fields[static_cast<std::size_t>(field)].name.str(),
                                            from_entry, opened.too_long);
    if (ui::is_main_menu_key(end.key)) leave_qxview(v);
    if (end.changed != 1) return false;
    std::string reference = value;
    if (!store_memo(m.text(), &reference)) return false;
    value = reference;
    return true;
}

// Prefers a memo field on the page being shown and falls back to the first one in form order.
// Field numbers below 1 or beyond the field list are skipped, which leaves 0 free to mean that the
// form has none.
int memo_field_of_form(const ViewSession& v) {
    int first = 0;
    for (const FormPosition& at : v.form.positions) {
        if (at.field <= 0 || at.field >= static_cast<int>(v.fields.size())) continue;
        if (v.fields[static_cast<std::size_t>(at.field)].type != 'M') continue;
        if (at.page == v.page) return at.field;
        if (first == 0) first = at.field;
    }
    return first;
}

}  // namespace

MemoEditEnd run_memo_editor(MemoText& m, std::string_view field_name, bool from_entry,
                            bool too_long) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    draw_frame(m, field_name);
    draw_legend(from_entry);
    if (too_long) too_long_notice();
    for (;;) {
        draw_window(m);
        draw_frame(m, field_name);
        place_cursor(m);
        const std::string key = ui::read_key();
        // The keys that end editing are tested before apply gets them. Only F10 and Alt-F10 can
        // report 1, so Esc and the main-menu key drop the edits.
        if (ui::is_main_menu_key(key)) return {0, key};
        if (ui::is_escape(key)) return {-1, key};
        if (extended(key, 0x44) || extended(key, keys::kScanAltF10)) {
            return {m.changed() ? 1 : 0, key};
        }
        if (!apply(m, key)) ui::low_buzz();
    }
}

// True means that F5 was handled, even when the user gave up or the save was refused. False means
// no memo field, no current record or no memo file.
bool memo_from_view(ViewSession& v) {
    const int field = memo_field_of_form(v);
    if (field == 0 || v.record == 0 || !memo_available()) return false;
    if (edit_field_memo(v, field, false)) {
        // The new reference goes into the record at once, as in CHANGE.
        std::vector<std::string> values = v.values;
        // rewrite_record needs the record buffer as read and the edited values apart from it, so
        // the values are copied before the record is taken again.
        take_current_record(v, v.deleted);
        bool moved = false;
        // The moved flag counts only after a successful rewrite, and the index position is looked
        // up again only while records are followed in index order.
        if (rewrite_record(v, values, &moved) && (v.order.access == db::Access::index_forward ||
                                                  v.order.access == db::Access::index_backward)) {
            db::relocate_primary_index();
        }
        take_current_record(v, v.deleted);
    }
    ui::hide_cursor();
    return true;
}

// Returns before clearing when there is nothing to offer, so row 24 keeps what it held.
void draw_memo_legend(const ViewSession& v) {
    if (memo_field_of_form(v) == 0 || !memo_available()) return;
    clear_row(24);
    ui::locate(24, 1);
    ui::key_legend("F5", "View/Create/Edit Memo  ");
}

// Stays on the position until a key other than F5 comes, draws the normal value over the marker
// and returns that key. The editor's result can be ignored, because a new reference is already in
// v.values.
std::string memo_on_entry(ViewSession& v, int position) {
    const FormPosition& at = v.form.positions[static_cast<std::size_t>(position)];
    for (;;) {
        const ColourPair colour = ui::screen_reverse();
        std::string cell(kMemoMarker);
        // The marker is padded to the field width, then cut to it: width 14 gives the ten marker
        // characters and four blanks, width 6 gives "...Mem", and a width of 0 still shows one
        // character.
        cell.resize(static_cast<std::size_t>(std::max(at.display_width, 10)), ' ');
        ui::scr_write(ui::screen_fields(), at.row, at.column, colour.foreground, colour.background,
                      cell.substr(0, static_cast<std::size_t>(std::max(at.display_width, 1))));
        clear_row(24);
        ui::locate(24, 1);
        ui::key_legend("F5", "Memo editor");
        ui::hide_cursor();
        std::string key = ui::read_key();
        if (!ui::is_key(key, platform::session().keys.f[5])) {
            clear_row(24);
            draw_position_value(v, position);
            return key;
        }
        if (!memo_available()) {
            ui::low_buzz();
            continue;
        }
        edit_field_memo(v, at.field, true);
        // The editor cleared the whole screen, so the form is drawn again before the marker
        // returns.
        draw_record_screen(v);
    }
}

}  // namespace qb::view

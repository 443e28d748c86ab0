/*
 * Drives the single-record screen: a loop draws it, reads one key, and either acts on the key or
 * returns the mode that is to run next, which is also stored in v.mode. A move through the records
 * first changes the order or the record buffer, then ends in one of two ways. On success
 * take_current_record copies the session's current record into v, so database.current_record must
 * be right before that call. On failure stay_on brings buffer, current record and list position
 * back to v.record. A v.record of 0 means that no record is shown, and the code that changes
 * records refuses it.
 */
#include "view/view_loop.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/record_buffer.h"
#include "db/record_order.h"
#include "db/status_check.h"
#include "expr/dates.h"
#include "framework/main_menu_return.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/sound.h"
#include "view/entry_screen.h"
#include "view/field_rules.h"
#include "view/locate.h"
#include "view/memo_editor.h"
#include "view/record_screen.h"
#include "view/record_values.h"

namespace qb::view {

namespace {

// Steps made by the five_forward and five_back keys.
constexpr int kSkipKeyRecords = 10;

bool read_only() {
    return (platform::session().session_flags & 2) != 0;
}
bool list_in_use() {
    return platform::session().search_list_state == 1;
}
// A search list takes precedence over the primary index: while one is in use the index cursor is
// not followed, even if an index is chosen.
bool through_index() {
    return platform::session().database.primary_index != 0 && !list_in_use();
}

// Gives 0 for an empty key or one longer than a single character, so such keys match none of the
// command letters. The cast to unsigned char is needed because toupper is undefined for negative
// values, which characters above 127 can be.
char upper_letter(const std::string& key) {
    return key.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])))
                           : 0;
}

// Shows the outcome of a step: the record found, or the buzz and the record shown before, with
// the direction turned at the end of the order.
bool show_step(ViewSession& v, int result, std::uint32_t list_position) {
    // An interrupted step counts as a success too: the record it stopped at becomes the one shown.
    if (result == db::kStepFound || result == db::kStepInterrupted) {
        take_current_record(v, v.order.deleted);
        return true;
    }
    ui::low_buzz();
    stay_on(v, list_position);
    // The direction follows from the result, not from the way the step was going: kStepEnd turns
    // it backward, any other failure forward. The next Space then moves away from that end.
    v.order.direction = result == db::kStepEnd ? -1 : 1;
    return false;
}

// The list position is saved in a statement of its own because the order in which call arguments
// are evaluated is not fixed; read inside the call, it could already be the moved one.
void first_or_last(ViewSession& v, bool first) {
    const std::uint32_t at = v.order.list_position;
    show_step(v, first ? db::first_record(v.order) : db::last_record(v.order), at);
}

// Steps `count` visible records in `direction`; Space stops early.  The last record reached is
// shown.
void skip_records(ViewSession& v, long count, int direction) {
    v.order.direction = direction;
    for (long i = 0; i < count; ++i) {
        // A failed step has already buzzed, restored the last good record and turned the
        // direction, so the run just ends, with a single buzz.
        if (!step_and_show(v)) break;
        // A waiting key other than Space is read here as well, but the run goes on.
        if (ui::key_waiting() && ui::read_key() == " ") break;
    }
}

void find_by_number(ViewSession& v) {
    for (;;) {
        const ui::FieldEntry entry = prompt_entry("Which RECORD NUMBER : ", 5, "");
        if (entry.key == "\x1b" || entry.text.empty()) return;
        const long number = std::strtol(entry.text.c_str(), nullptr, 10);
        // The range is tested on the long, before the cast to 16 bits: five columns allow 70000,
        // which the cast would turn into 4464. Text without digits gives 0 from strtol and is
        // refused here too.
        if (number < 1 || number > platform::session().database.record_count) {
            ui::low_buzz();
            continue;
        }
        int status = 0;
        int deleted = 0;
        const std::uint16_t record = static_cast<std::uint16_t>(number);
        if (db::checked([&] { return db::fm_read_record(status, 0, record, deleted); }) != 0)
            return;
        platform::session().database.current_record = record;
        take_current_record(v, deleted != 0);
        return;
    }
}

// The typed key value in the index's key buffer; false when it is no number or date.
bool load_typed_key(int index, const std::string& typed) {
    // The index number counts from 1 here, with 0 meaning no primary index; the fm_index calls
    // take it less one.
    const IndexDef& def = platform::session().database.indexes[index];
    if (def.key_type == 'C') {
        db::load_key_buffer(index, typed.substr(0, def.key_length));
        return true;
    }
    double value = 0;
    if (def.key_type == 'N') {
        // A made-up numeric field, 19 wide, lets the typed key pass through the same checks and
        // conversion as a field value.
        FieldDef number;
        number.type = 'N';
        number.width = 19;
        std::string shown;
        if (!type_accepts(number, typed, 0, '/', &shown) || typed.empty()) return false;
        value = range_value(number, typed, 0);
    } else if (!expr::text_to_date(typed, platform::now().year, &value)) {
        return false;
    }
    db::load_key_number(index, value);
    return true;
}

void find_by_key(ViewSession& v) {
    const int index = platform::session().database.primary_index;
    const IndexDef& def = platform::session().database.indexes[index];
    // A character key may be typed up to its own length, but no wider than 50 columns: a key of 80
    // gives 50, one of 12 gives 12. Other types get 19, the width load_typed_key checks against.
    const int width = std::min<int>(def.key_type == 'C' ? def.key_length : 19, 50);
    for (;;) {
        clear_row(24);
        ui::message_line("Which " + db::index_expression_text(index).substr(0, 50) + " : ",
                         ui::MessageKind::notice);
        clear_row(25);
        ui::locate(25, 1);
        const ui::FieldEntry entry = ui::enter_field_until_done(width, "");
        clear_row(24);
        if (entry.key == "\x1b" || entry.text.empty()) return;
        if (!load_typed_key(index, entry.text)) {
            ui::low_buzz();
            continue;
        }
        int status = 0;
        std::uint16_t record = 0;
        int seek = 0;
        // The seek is repeated only while it gives 5 and the status check asks for a retry; any
        // other outcome is sorted out below.
        do {
            seek = db::fm_index_seek(status, index - 1, record);
        } while (seek == 5 && db::check_status(seek) == db::CheckResult::retry);
        if (seek == 9) {
            // Past the last key: the last entry, going backward.
            ui::low_buzz();
            db::checked([&] { return db::fm_index_last(status, index - 1); });
            // Going to the last entry yields no record number; this step back is what fills in
            // record.
            db::checked([&] { return db::fm_index_prev(status, index - 1, record); });
            // With the direction backward, the next Space goes on into the order instead of
            // running off its end.
            v.order.direction = -1;
        } else if (seek != 0 && seek != 8) {
            db::check_status(seek);
            return;
        }
        int deleted = 0;
        // The number is still 0 when no call above supplied one; then, as after a failed read, the
        // record shown before stays in v.
        if (record == 0 ||
            db::checked([&] { return db::fm_read_record(status, 0, record, deleted); }) != 0) {
            return;
        }
        platform::session().database.current_record = record;
        db::relocate_primary_index();
        take_current_record(v, deleted != 0);
        return;
    }
}

}  // namespace

// A search list forces the search by number even when an index is chosen. The VIEW loop refuses F
// while a list is in use, so that case concerns other callers.
void find_record(ViewSession& v) {
    if (platform::session().database.primary_index == 0 || list_in_use()) {
        find_by_number(v);
    } else {
        find_by_key(v);
    }
}

void jump(ViewSession& v) {
    clear_row(25);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::print("Jump to which record : ");
    command_item("F", "irst or ");
    command_item("L", "ast");
    ui::hide_cursor();
    // Only F, L, Esc or the main-menu key end the prompt; other keys buzz and it waits on.
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        if (key == "\x1b") return;
        const char c = upper_letter(key);
        if (c == 'F' || c == 'L') {
            first_or_last(v, c == 'F');
            return;
        }
        ui::low_buzz();
    }
}

void skip_prompt(ViewSession& v) {
    const ui::FieldEntry entry = prompt_entry("Skip how many records :  ", 6, "1");
    if (entry.key == "\x1b") return;
    const long count = std::strtol(entry.text.c_str(), nullptr, 10);
    if (count == 0) return;
    // The sign gives the direction: "-12" makes twelve steps backward. Unlike the ten-record keys,
    // this leaves the direction changed, so Space afterwards goes on the same way. An empty or
    // non-numeric entry counts as 0 and was dropped above.
    skip_records(v, std::labs(count), count < 0 ? -1 : 1);
}

bool step_and_show(ViewSession& v) {
    // The position must be noted before the step moves it, since show_step needs it to go back.
    const std::uint32_t at = v.order.list_position;
    return show_step(v, db::step_record(v.order), at);
}

// Does not use show_step, whose failure path would read the old record again and keep it on the
// screen.
bool first_in_display_mode(ViewSession& v) {
    const int result = db::first_record(v.order);
    if (result == db::kStepFound || result == db::kStepInterrupted) {
        take_current_record(v, v.order.deleted);
        return true;
    }
    // The record shown before is one the new mode hides: no record is shown.
    ui::low_buzz();
    // These are cleared together: with v.record at 0, Change, Delete and Undelete are refused, and
    // a later stay_on has nothing to read again.
    v.record = 0;
    v.deleted = false;
    v.values = blank_values(v.fields);
    platform::session().database.current_record = 0;
    v.order.direction = result == db::kStepEnd ? -1 : 1;
    return false;
}

void mark_deleted(ViewSession& v, bool deleted) {
    if (read_only() || v.record == 0) {
        ui::low_buzz();
        return;
    }
    int status = 0;
    const std::uint16_t record = v.record;
    const int result = db::checked([&] {
        return deleted ? db::fm_delete_record(status, 0, record)
                       : db::fm_undelete_record(status, 0, record);
    });
    // The mark on the screen changes only once the file operation has succeeded. No step is made,
    // so a record just deleted stays in view.
    if (result == 0) v.deleted = deleted;
}

void choose_order(ViewSession& v) {
    if (db::choose_primary_index()) {
        db::start_order(v.order);
        // Forgetting the old record first means that, if the new order yields none, stay_on sets
        // the current record to 0 instead of going back to it.
        v.record = 0;
        // Taken after start_order, so that a failure restores a position of the new order and not
        // of the one just left.
        const std::uint32_t at = v.order.list_position;
        show_step(v, db::first_record(v.order), at);
    }
}

namespace {

// An Other-line command; false when the key is none.
bool other_command(ViewSession& v, char c) {
    switch (c) {
        case 'D':
            // When the menu reports no change, the record shown stays as it is.
            if (db::choose_display_mode()) first_in_display_mode(v);
            return true;
        case 'S':
            skip_prompt(v);
            return true;
        case 'J':
            jump(v);
            return true;
        case 'H':
            run_hop(v, 1, draw_record_screen);
            return true;
        default:
            return false;
    }
}

}  // namespace

void stay_on(ViewSession& v, std::uint32_t list_position) {
    v.order.list_position = list_position;
    DatabaseState& database = platform::session().database;
    if (v.record == 0) {
        database.current_record = 0;
        return;
    }
    int status = 0;
    int deleted = 0;
    // The failed step may have left another record in the buffer, so the one on the screen is read
    // again.
    db::checked([&] { return db::fm_read_record(status, 0, v.record, deleted); });
    database.current_record = v.record;
    // Comes after current_record is set, the same order find_by_key keeps.
    if (through_index()) db::relocate_primary_index();
}

ui::FieldEntry prompt_entry(std::string_view prompt, int width, std::string_view initial) {
    clear_row(25);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::print(prompt);
    ui::set_colour(ui::screen_normal());
    return ui::enter_field_until_done(width, initial);
}

void take_current_record(ViewSession& v, bool deleted) {
    v.record = platform::session().database.current_record;
    v.deleted = deleted;
    v.values = values_from_record(db::read_field_values(), v.fields, date_separator());
    // Must come last: the calculated fields are worked out from the stored values, the record
    // number and the deleted mark set above.
    recompute_calculated(v.fields, v.rules, v.form, v.data_fields, v.record, v.deleted, &v.values);
}

Mode run_view(ViewSession& v) {
    v.mode = Mode::view;
    const KeyTable& k = platform::session().keys;
    for (;;) {
        // The screen is drawn anew on each pass, so the commands only change v and need not
        // repaint the record themselves.
        draw_record_screen(v);
        if (v.runs.locate.mode) {
            draw_locate_legend();
        } else {
            draw_memo_legend(v);
        }
        ui::hide_cursor();
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        const char c = upper_letter(key);
        if (key == "\x1b") {
            // Esc undoes one level at a time: it closes the Other line if that is shown, else goes
            // back to BROWSE if VIEW was opened from there, else leaves.
            if (!v.other_line && v.browse.view_from_browse) {
                v.browse.view_from_browse = false;
                v.mode = Mode::browse;
                return v.mode;
            }
            if (!v.other_line) leave_qxview(v);
            v.other_line = false;
        } else if (ui::is_key(key, k.down) || ui::is_key(key, k.up)) {
            // The direction stays set after the step, so Space repeats the last way taken.
            v.order.direction = ui::is_key(key, k.down) ? 1 : -1;
            step_and_show(v);
        } else if (key == " ") {
            step_and_show(v);
        } else if (ui::is_key(key, k.first_item) || ui::is_key(key, k.last_item)) {
            first_or_last(v, ui::is_key(key, k.first_item));
        } else if (ui::is_key(key, k.page_up) || ui::is_key(key, k.page_down)) {
            const int page = v.page + (ui::is_key(key, k.page_down) ? 1 : -1);
            if (page < 1 || page > static_cast<int>(v.form.pages.size())) {
                ui::low_buzz();
            } else {
                v.page = page;
            }
        } else if (ui::is_key(key, k.five_forward) || ui::is_key(key, k.five_back)) {
            // Restored after the run, which also undoes a turn made at an end of the order: these
            // keys never alter which way Space goes.
            const int direction = v.order.direction;
            skip_records(v, kSkipKeyRecords, ui::is_key(key, k.five_forward) ? 1 : -1);
            v.order.direction = direction;
        } else if (c == 'O') {
            v.other_line = !v.other_line;
        } else if (v.runs.locate.mode && (ui::is_key(key, k.f[9]) || ui::is_key(key, k.f[10]))) {
            if (ui::is_key(key, k.f[10])) {
                continue_locate(v);
            } else {
                end_locate(v);
            }
        } else if (c == 'Z') {
            // Tested before the Other line, so Z works whichever command line is shown.
            run_hop(v, -1, draw_record_screen);
        } else if (v.other_line && c == 'R') {
            v.other_line = false;
            const Mode next = start_replace(v, draw_record_screen);
            if (next != Mode::view) {
                v.mode = next;
                return next;
            }
        } else if (v.other_line) {
            // While the Other line is shown no test below is reached, so D here picks the display
            // mode and cannot delete a record. The movement keys, tested above, still work.
            if (!other_command(v, c)) ui::low_buzz();
        } else if (c == 'C') {
            if (read_only() || v.record == 0) {
                ui::low_buzz();
            } else {
                v.mode = Mode::change;
                // Tells CHANGE to come back here rather than to BROWSE.
                v.came_from = Mode::view;
                return v.mode;
            }
        } else if (c == 'E') {
            if (list_in_use()) {
                ui::low_buzz();
            } else {
                v.mode = Mode::enter;
                return v.mode;
            }
        } else if (c == 'F') {
            if (list_in_use()) {
                ui::low_buzz();
            } else {
                find_record(v);
            }
        } else if (c == 'D' || c == 'U') {
            mark_deleted(v, c == 'D');
        } else if (c == 'I') {
            choose_order(v);
        } else if (c == 'B') {
            v.browse.from_view = true;
            // Cleared so that an earlier visit from BROWSE does not linger in the flag that Esc
            // tests above.
            v.browse.view_from_browse = false;
            v.mode = Mode::browse;
            return v.mode;
        } else if (c == 'L') {
            start_locate(v);
        } else if (ui::is_key(key, k.f[5])) {
            if (!memo_from_view(v)) ui::low_buzz();
        } else if (c == 'M') {
            leave_qxview(v);
        } else {
            // Anything else is no command.
            ui::low_buzz();
        }
    }
}

}  // namespace qb::view

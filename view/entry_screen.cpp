/*
 * Lets the user fill in a new record or change an existing one on the form, then checks and saves
 * it. The run is a loop over a small set of states: a field is edited, and the key that ended it
 * leads to another field, to the checks, to the question where to go without saving, or out of the
 * program. Typed values go straight into the session's value list, which the drawing, the checks
 * and the save all read. The checks must pass before a save, because they compute the index keys
 * that the save writes. When new records are entered, the loop starts again with an empty record
 * after each save.
 */
#include "view/entry_screen.h"

#include <algorithm>
#include <string>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/record_buffer.h"
#include "db/record_image.h"
#include "db/record_order.h"
#include "db/status_check.h"
#include "expr/formula_errors.h"
#include "framework/main_menu_return.h"
#include "platform/clock.h"
#include "platform/far_memory.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"
#include "ui/screen_fields.h"
#include "ui/sound.h"
#include "view/memo_editor.h"
#include "view/memo_store.h"
#include "view/record_save.h"
#include "view/record_screen.h"
#include "view/record_values.h"

namespace qb::view {

namespace {

// What run_entry_screen does next. edit_one returns one of these for the key that ended a field;
// forget asks where to go, leave_unsaved quits without asking.
enum class After { edit, check, forget, leave_unsaved, to_view };

struct Entry {
    // A reference, not a copy: there is no second set of values to roll back to, so giving up a
    // change means reading the record again (reread_current).
    ViewSession& v;
    bool entering;
    int position = 0;  // index into the form's positions
    int direction = 1;
    bool calculated = false;           // the calculated fields were computed for this record
    std::vector<std::string> as_read;  // the values the record started with
    // The keys from before any change; empty for a new record. checks_pass and save compare or
    // pass them along with the new keys.
    RecordKeys old_keys;
    RecordKeys keys;  // the keys the checks passed, for the save
};

const KeyTable& keys() {
    return platform::session().keys;
}

int current_year() {
    return platform::now().year;
}

// Field numbers index the rules directly and are not checked here, so a number taken from the form
// has to be tested first, as visitable does.
const FieldRule& rule_of(const ViewSession& v, int field) {
    return v.rules.rules[static_cast<std::size_t>(field)];
}

bool is_calculated(const ViewSession& v, int field) {
    return !calculation_of(field, v.rules, v.form, v.data_fields).empty();
}

// A position the cursor stops at: a field that exists, is typed into, and is not calculated.
bool visitable(const ViewSession& v, int p) {
    const int field = v.form.positions[static_cast<std::size_t>(p)].field;
    // Must come before the rule and field lookups below, which index by this number.
    if (field <= 0 || field >= static_cast<int>(v.fields.size())) return false;
    if (is_calculated(v, field) || rule_of(v, field).passed_over()) return false;
    // A memo field is a stop when there is a memo file: F5 opens its text (view/memo_editor.h).
    return v.fields[static_cast<std::size_t>(field)].type != 'M' || memo_available();
}

int position_count(const ViewSession& v) {
    return static_cast<int>(v.form.positions.size());
}

// A result of -1 means that nothing on the form can be typed into; run_entry_screen then goes
// straight to the checks.
int first_visitable(const ViewSession& v) {
    for (int p = 0; p < position_count(v); ++p) {
        if (visitable(v, p)) return p;
    }
    return -1;
}

// The next visitable position in the direction; -1 when ENTER runs past the last one.
int step_position(const Entry& e, int from, int direction) {
    const int n = position_count(e.v);
    int p = from;
    // The count of tries ends the search when no position is visitable; from is returned then.
    for (int tries = 0; tries < n; ++tries) {
        p += direction;
        if (p < 0) p = n - 1;
        if (p >= n) {
            // With three positions and from = 2, a step forward gives -1 while entering and wraps
            // to 0 while changing. A step back from 0 wraps to 2 in both cases.
            if (e.entering) return -1;
            p = 0;
        }
        if (visitable(e.v, p)) return p;
    }
    return from;
}

int field_at(const Entry& e) {
    return e.v.form.positions[static_cast<std::size_t>(e.position)].field;
}

std::string& value_at(Entry& e) {
    return e.v.values[static_cast<std::size_t>(field_at(e))];
}

void show_page_of(Entry& e) {
    const int page = e.v.form.positions[static_cast<std::size_t>(e.position)].page;
    if (page != e.v.page) {
        e.v.page = page;
        draw_record_screen(e.v);
    }
}

void recalculate(Entry& e) {
    recompute_calculated(e.v.fields, e.v.rules, e.v.form, e.v.data_fields, e.v.record, false,
                         &e.v.values);
    e.calculated = true;
    draw_values(e.v);
}

// A message on row 24 with the beep, and a key press on row 25; the rows are cleared after.
void refuse(std::string_view message) {
    ui::beep();
    ui::message_line(message, ui::MessageKind::error);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::press_enter();
    clear_row(24);
}

bool asked(std::string_view question) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::print(question);
    // Any answer but yes counts as no.
    const bool yes = ui::ask_yes_no("N") == ui::kAnswerYes;
    clear_row(24);
    return yes;
}

// The type check, case conversion, mask and choice rules of a field being left.  On success the
// value is stored; a refusal keeps the value as typed and the cursor on the field.
bool leave_field(Entry& e, int field, const std::string& typed) {
    ViewSession& v = e.v;
    const FieldDef& def = v.fields[static_cast<std::size_t>(field)];
    const FieldRule& rule = rule_of(v, field);
    std::string& value = v.values[static_cast<std::size_t>(field)];
    // Stored before the checks, because the next edit starts from this value: after a refusal the
    // user finds the rejected text again. run_entry_screen passes the stored value itself as
    // typed, which makes this a harmless self-assignment.
    value = typed;
    if (def.type == 'M') return true;  // the memo reference: no rules apply to it
    std::string shown;
    // From here on shown, the text type_accepts hands back, is what the rules look at and what is
    // stored.
    if (!type_accepts(def, typed, current_year(), date_separator(), &shown)) {
        refuse(def.type == 'N'   ? "Invalid number"
               : def.type == 'D' ? "Invalid date"
                                 : "Enter T, F, Y or N");
        return false;
    }
    // Converted before the mask and the choices are tested, so both see the text in its final
    // case.
    shown = convert_case(rule.case_code, shown);
    // With mask_override, a value the record already had passes the mask without a question; a new
    // value that breaks the mask is asked about.
    const bool unchanged = shown == e.as_read[static_cast<std::size_t>(field)];
    // An empty value passes both the mask and the choices; whether it may stay empty is decided by
    // the required check in checks_pass.
    if (!shown.empty() && !rule.mask.empty() && !(rule.mask_override && unchanged) &&
        !mask_accepts(shown, rule.mask)) {
        const std::string message = "Mask error --  mask is : " + rule.mask;
        if (!rule.mask_override) {
            refuse(message);
            return false;
        }
        ui::beep();
        ui::message_line(message, ui::MessageKind::error);
        if (!asked("Allow the entry ")) return false;
    }
    if (!shown.empty() && rule.choices.handling != kChoicesOff &&
        !among_choices(shown, rule.choices)) {
        // Three outcomes for a value that is not on the list: kChoiceRefuse keeps the cursor here,
        // kChoiceAccept lets it pass silently, and other codes ask.
        if (rule.choices.handling == kChoiceRefuse) {
            ui::low_buzz();
            return false;
        }
        if (rule.choices.handling != kChoiceAccept && !asked("Allow choice  ")) return false;
    }
    // typed may refer to this same string, so it must not be read after this assignment.
    value = shown;
    if (platform::session().calc_mode != 0) recalculate(e);
    return true;
}

void show_field_help(const Entry& e, int field) {
    clear_row(24);
    const FieldRule& rule = rule_of(e.v, field);
    if (platform::session().help_mode != 0 && !rule.help.empty())
        ui::message_line(rule.help, ui::MessageKind::notice);
    if (rule.choices.offered()) {
        ui::locate(24, 68);
        ui::key_legend("F1", "Choices    ");
    }
}

std::string date_template() {
    // Gives ten characters, such as "__/__/____", the same width column_width gives a date.
    const char s = date_separator();
    return std::string("__") + s + "__" + s + "____";
}

std::string today_text() {
    // Read once, so that day, month and year belong to the same moment.
    const platform::DateTime t = platform::now();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%04d", t.month, date_separator(), t.day,
                  date_separator(), t.year % 10000);
    return text;
}

ui::FieldEditResult edit_position(Entry& e) {
    const FormPosition& at = e.v.form.positions[static_cast<std::size_t>(e.position)];
    const FieldDef& def = e.v.fields[static_cast<std::size_t>(at.field)];
    const FieldRule& rule = rule_of(e.v, at.field);
    // A date field gets the date template whatever template its rule holds.
    const std::string field_template = def.type == 'D' ? date_template() : rule.input_template;
    ui::FieldEdit edit;
    edit.row = at.row;
    edit.column = at.column;
    const ColourPair colour = ui::screen_reverse();
    edit.foreground = colour.foreground;
    edit.background = colour.background;
    edit.length = std::clamp(at.input_width, 1, 255);
    edit.width = std::clamp(at.display_width, 1, 255);
    // The field scrolls when fewer characters are displayed than may be typed, for example display
    // 20 and input 60.
    edit.scroll = at.display_width < at.input_width;
    edit.initial = value_at(e);
    edit.field_template = field_template;
    ui::FieldEditResult result = edit_field(ui::screen_fields(), edit);
    // Draws the value still stored, since the result has not been taken over yet; edit_one draws
    // again once leave_field has accepted the text.
    draw_position_value(e.v, e.position);
    return result;
}

// The F1 choice list: part 1 into the field, the further parts into the fields it names.
void pick_choice(Entry& e, int field) {
    const ChoiceList& choices = rule_of(e.v, field).choices;
    std::vector<std::string> lines;
    // An entry without parts still adds a line, so that line numbers and entry numbers stay in
    // step.
    for (const auto& entry : choices.entries) lines.push_back(entry.empty() ? "" : entry[0]);
    ui::PickWindow window;
    window.width = choices.widest + 4;
    // A widest entry of 20 gives width 24 and left column 52.
    window.left_column = 76 - window.width;
    window.top_row = 1;
    // Both frame rows count in the height: one line per entry needs the entries + 2.
    window.height = std::min<int>(static_cast<int>(lines.size()) + 2, 21);
    window.line_width = choices.widest;
    const int chosen = ui::pick_from_list(lines, ui::fitted_window(window));
    // Drawn again before the test for 0, because the list covered part of the form whether or not
    // something was picked.
    draw_record_screen(e.v);
    if (chosen == 0) return;
    // pick_from_list counts from 1, and 0 means nothing was chosen.
    const auto& entry = choices.entries[static_cast<std::size_t>(chosen - 1)];
    // Stored as it stands: edit_one goes back to editing this field, so its rules apply when it is
    // left.
    e.v.values[static_cast<std::size_t>(field)] = entry.empty() ? "" : entry[0];
    for (std::size_t j = 0; j < choices.fields.size(); ++j) {
        const int target = choices.fields[j];
        if (target <= 0 || target >= static_cast<int>(e.v.values.size())) continue;
        // Part j + 1 belongs to the j-th named field. For the entry {"A", "B"} and fields {4, 6},
        // field 4 gets "B" and field 6 is given an empty text.
        const std::string part = j + 1 < entry.size() ? entry[j + 1] : "";
        std::string shown;
        const FieldDef& def = e.v.fields[static_cast<std::size_t>(target)];
        // A part that does not fit the target's type leaves the target empty; the old content is
        // not kept.
        e.v.values[static_cast<std::size_t>(target)] =
            type_accepts(def, part, current_year(), date_separator(), &shown) ? shown : "";
    }
    draw_values(e.v);
}

void blank_all(Entry& e) {
    // as_read and old_keys are left alone, so a changed record that is blanked is still saved
    // against the keys it had before.
    e.v.values = blank_values(e.v.fields);
    e.calculated = false;
    e.position = std::max(0, first_visitable(e.v));
    draw_record_screen(e.v);
}

// Moves by `count` visitable positions, not beyond the first or the last.
void skip_positions(Entry& e, int count) {
    for (int i = 0; i < std::abs(count); ++i) {
        const int next = step_position(e, e.position, count > 0 ? 1 : -1);
        // step_position wraps around when changing a record, so a forward step that does not land
        // further on has wrapped. With seven visitable positions and the cursor on 4, a skip of 5
        // stops at 6. The same test ends the loop when there is no other position to go to.
        const bool wrapped = count > 0 ? next <= e.position : next >= e.position;
        if (next < 0 || wrapped) break;
        e.position = next;
    }
}

// PgUp / PgDn: the first visitable position of the previous or next page.
bool turn_page(Entry& e, int direction) {
    const int page = e.v.form.positions[static_cast<std::size_t>(e.position)].page;
    int best = -1;
    for (int p = 0; p < position_count(e.v); ++p) {
        const int on = e.v.form.positions[static_cast<std::size_t>(p)].page;
        // Forward, the first visitable position on a higher page is taken, which relies on the
        // list running in page order. Backward, the search goes on for the highest page below the
        // current one: with pages 1, 1, 2, 2, 3 and the cursor on the last, best moves from index
        // 0 to index 2.
        if (!visitable(e.v, p) || (direction > 0 ? on <= page : on >= page)) continue;
        if (direction > 0) return (e.position = p), true;
        if (best < 0 || on > e.v.form.positions[static_cast<std::size_t>(best)].page) {
            best = p;
        }
    }
    if (best < 0) return false;
    // The first position of that page.
    const int target = e.v.form.positions[static_cast<std::size_t>(best)].page;
    for (int p = 0; p < position_count(e.v); ++p) {
        if (visitable(e.v, p) && e.v.form.positions[static_cast<std::size_t>(p)].page == target) {
            e.position = p;
            return true;
        }
    }
    return false;
}

// One field edited; what the key that ended it asks for.
After edit_one(Entry& e) {
    // The page must be on the screen before the field is edited in its place.
    show_page_of(e);
    const int field = field_at(e);
    const FieldRule& rule = rule_of(e.v, field);
    // Refers into v.values. blank_all replaces that whole list, so value must not be used after
    // it.
    std::string& value = value_at(e);
    // Runs each time editing of the field starts, so a field the user emptied gets its default
    // back when the cursor returns. A default that does not fit the type is passed over.
    if (counts_as_blank(value, rule) && !rule.default_value.empty()) {
        std::string shown;
        const FieldDef& def = e.v.fields[static_cast<std::size_t>(field)];
        if (type_accepts(def, rule.default_value, current_year(), date_separator(), &shown)) {
            value = shown;
        }
    }
    show_field_help(e, field);
    const bool memo = e.v.fields[static_cast<std::size_t>(field)].type == 'M';
    ui::FieldEditResult edited;
    if (memo) {
        edited.key = memo_on_entry(e.v, e.position);  // F5 may have put a new reference in
        // Read after memo_on_entry, so that a new reference is the one stored when the field is
        // left; an earlier copy would put the old one back.
        edited.text = value;
    } else {
        edited = edit_position(e);
    }
    const std::string& key = edited.key;
    const KeyTable& k = keys();
    // The text just typed is dropped here; nothing of this record is going to be saved.
    if (ui::is_main_menu_key(key)) return After::leave_unsaved;
    if (key == "\x1b") {
        // Kept, because the user may still answer Esc to the next question and go on to save; this
        // text then goes through leave_field.
        value = edited.text;
        return After::forget;
    }
    if (ui::is_key(key, k.f[1])) {
        // Kept first, so that the typed text is still there when the list is closed without a
        // choice.
        value = edited.text;
        if (rule.choices.offered()) {
            pick_choice(e, field);
        } else {
            ui::low_buzz();
        }
        return After::edit;
    }
    if (ui::is_key(key, k.f[7])) {
        value = edited.text;
        platform::session().calc_mode = platform::session().calc_mode != 0 ? 0 : 1;
        draw_status_line(e.v);
        return After::edit;
    }
    if (ui::is_key(key, k.f[8])) {
        value = edited.text;
        if (asked("Are you sure?  ")) blank_all(e);
        draw_entry_legend(e.entering);
        return After::edit;
    }
    if (ui::is_key(key, k.f[9])) {
        // Replaces what was typed, in a field of whatever type; its rules apply when it is left.
        // An input width of 8 keeps the first eight of the ten characters.
        value = today_text().substr(
            0, static_cast<std::size_t>(
                   e.v.form.positions[static_cast<std::size_t>(e.position)].input_width));
        draw_position_value(e.v, e.position);
        return After::edit;
    }
    if (ui::is_key(key, k.f[4])) {
        value = edited.text;
        // Copying from the previous record is for new records; when changing one, the key just
        // keeps the typed text.
        if (!e.entering) return After::edit;
        for (std::size_t i = 1; i < e.v.values.size() && i < e.v.previous.size(); ++i) {
            // A memo field holds the block of its record's text: a new record gets its own.
            if (e.v.fields[i].type != 'M') e.v.values[i] = e.v.previous[i];
        }
        draw_values(e.v);
        return After::edit;
    }
    std::string typed = edited.text;
    if (ui::is_key(key, k.f[3])) {
        if (!e.entering) {
            value = typed;
            return After::edit;
        }
        if (static_cast<std::size_t>(field) < e.v.previous.size()) {
            // Taken as if it had been typed: the copied value passes through leave_field like
            // other input, and the cursor then moves on.
            typed = e.v.previous[static_cast<std::size_t>(field)];
        }
    }
    const bool forward = key == "\r" || ui::is_key(key, k.down) || ui::is_key(key, k.f[6]) ||
                         ui::is_key(key, k.f[3]);
    const bool moves = forward || ui::is_key(key, k.up) || ui::is_key(key, k.five_forward) ||
                       ui::is_key(key, k.five_back) || ui::is_key(key, k.page_up) ||
                       ui::is_key(key, k.page_down) || ui::is_key(key, k.f[10]);
    // Such keys keep the text but skip the rules, since the cursor stays on the field.
    if (!moves) {
        value = typed;
        return After::edit;  // Left and Right at the field's ends, other exit keys
    }
    // Every way of moving on passes through here; a refusal leaves the position as it was, and the
    // field is edited again.
    if (!leave_field(e, field, typed)) return After::edit;
    draw_position_value(e.v, e.position);
    // Computes even when automatic calculation is off; the cursor then moves forward as after
    // Enter.
    if (ui::is_key(key, k.f[6])) recalculate(e);
    if (ui::is_key(key, k.f[10])) return After::check;
    if (forward || ui::is_key(key, k.up)) {
        e.direction = forward ? 1 : -1;
        const int next = step_position(e, e.position, e.direction);
        // This happens while entering, on a forward step past the last position. When changing a
        // record the steps wrap around, so F10 is the key that leads to the checks.
        if (next < 0) return After::check;
        e.position = next;
    } else if (ui::is_key(key, k.five_forward) || ui::is_key(key, k.five_back)) {
        skip_positions(e, ui::is_key(key, k.five_forward) ? 5 : -5);
    } else if (!turn_page(e, ui::is_key(key, k.page_down) ? 1 : -1)) {
        ui::low_buzz();
    }
    return After::edit;
}

// The first position that shows a field.
int position_of(const ViewSession& v, int field) {
    for (int p = 0; p < position_count(v); ++p) {
        if (v.form.positions[static_cast<std::size_t>(p)].field == field) return p;
    }
    return -1;
}

// Puts the cursor on the field a check refused, shows why and waits.
void refuse_at(Entry& e, int field, const std::string& message) {
    // For a field the form does not show, the cursor stays where it is, and the message still
    // names the field.
    const int p = position_of(e.v, field);
    if (p >= 0) {
        e.position = p;
        show_page_of(e);
    }
    refuse(message);
    draw_entry_legend(e.entering);
}

// The save step's checks; true when the record may be saved.
bool checks_pass(Entry& e) {
    ViewSession& v = e.v;
    // With automatic calculation off, a record can get here before its calculated fields were
    // computed, and the checks and keys below read them.
    if (!e.calculated) recalculate(e);
    for (int f = 1; f <= v.data_fields; ++f) {
        const FieldRule& rule = rule_of(v, f);
        const FieldDef& def = v.fields[static_cast<std::size_t>(f)];
        // A blank value is the required check's business, not the range's.
        if (!rule.range_checked() || counts_as_blank(v.values[static_cast<std::size_t>(f)], rule)) {
            continue;
        }
        const double x = range_value(def, v.values[static_cast<std::size_t>(f)], current_year());
        // Both limits are allowed values: with 1 to 10, both 1 and 10 pass.
        if (x < rule.minimum || x > rule.maximum) {
            refuse_at(e, f, def.name.str() + range_message(def, rule));
            return false;
        }
    }
    for (int f = 1; f <= v.data_fields; ++f) {
        const FieldRule& rule = rule_of(v, f);
        if (rule.required && counts_as_blank(v.values[static_cast<std::size_t>(f)], rule)) {
            refuse_at(e, f,
                      "Required field : " + v.fields[static_cast<std::size_t>(f)].name.str() +
                          " is blank !");
            return false;
        }
    }
    // Works on the values on the screen, not on the stored record, so the keys are those the save
    // is going to need.
    ScreenValuesEnvironment env(v.fields, v.values, v.record, false);
    e.keys = keys_for(env);
    // A record whose key cannot be computed would be missing from that index.
    const DatabaseState& database = platform::session().database;
    for (int k = 1; k <= database.index_count && k <= kMaxIndexes; ++k) {
        const int error = e.keys[static_cast<std::size_t>(k)].error;
        // A changed record whose old key already failed is let through; otherwise it could not be
        // changed at all until that key was mended. A new record is refused for each key error.
        if (error == 0 || (!e.entering && e.old_keys[static_cast<std::size_t>(k)].error != 0)) {
            continue;
        }
        refuse("Key for " + database.indexes[k].name.str() + " : " +
               std::string(expr::eval_error_message(error)));
        draw_entry_legend(e.entering);
        return false;
    }
    if (!keys_unique(e.keys, e.entering ? nullptr : &e.old_keys, v.record)) {
        draw_entry_legend(e.entering);
        return false;
    }
    return true;
}

// Relies on checks_pass having filled e.keys for the values as they are now. When the save fails,
// nothing in the session is changed, and the user can go on editing.
bool save(Entry& e) {
    ViewSession& v = e.v;
    const RecordKeys& keys = e.keys;
    const SaveOutcome outcome = e.entering
                                    ? save_new_record(v.values, keys)
                                    : save_changed_record(v.values, v.record, keys, e.old_keys);
    if (!outcome.saved) {
        draw_entry_legend(e.entering);
        return false;
    }
    // leave_qxview reads this to choose the code it hands over.
    v.saved_any = true;
    platform::session().handover_code = 0;  // whichever way QXVIEW is left, QXMAIN re-opens
    // The number comes from the save; the one begin_record set for a new record was an
    // expectation.
    v.record = outcome.record;
    v.deleted = e.entering ? false : v.deleted;
    platform::session().database.current_record = outcome.record;
    // A changed key can move the record within the index, so the place in it has to be found
    // again.
    if (v.order.access == db::Access::index_forward ||
        v.order.access == db::Access::index_backward) {
        db::relocate_primary_index();
    }
    return true;
}

enum class Prompt {
    next_record,
    to_view,
    to_browse,
    to_main_menu,
    edit,
    forget,
    leave_unsaved,
    to_replace
};

// True while the entry screen was opened from a replace run (view/locate.h).
bool replacing(const ViewSession& v) {
    return v.came_from == Mode::replace_run && v.runs.replace.running;
}

Prompt enter_prompt(bool replace_run) {
    clear_row(25);
    ui::locate(25, 1);
    command_item("ENTER", "-next record   ");
    if (replace_run) command_item("R", "eplace_mode  ");
    command_item("C", "hange record   ");
    command_item("V", "iew   ");
    if (!replace_run) command_item("B", "rowse   ");
    command_item("M", "ainMenu");
    ui::hide_cursor();
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) return Prompt::leave_unsaved;
        // In a replace run Enter continues the run and does not open another empty record.
        if (key == "\r") return replace_run ? Prompt::to_replace : Prompt::next_record;
        if (key == "\x1b") return Prompt::forget;
        // A key of more than one character becomes 0, matches no letter and gets the buzz. Letters
        // work in either case.
        const char c = key.size() == 1 ? static_cast<char>(std::toupper(key[0])) : 0;
        if (c == 'R' && replace_run) return Prompt::to_replace;
        if (c == 'C') return Prompt::edit;
        if (c == 'V') return Prompt::to_view;
        // Matches the command line above, which leaves out Browse during a replace run.
        if (c == 'B' && !replace_run) return Prompt::to_browse;
        if (c == 'M') return Prompt::to_main_menu;
        ui::low_buzz();
    }
}

enum class Forget { to_view, to_browse, leave_unsaved, back_to_save, to_replace };

Forget forget_prompt(bool replace_run) {
    clear_row(25);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_normal());
    ui::print("Do not save record and go to :  ");
    if (replace_run) command_item("R", "eplace_mode  ");
    command_item("V", "iew data  ");
    command_item("B", "rowse  ");
    command_item("M", "ainMenu");
    ui::hide_cursor();
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) return Forget::leave_unsaved;
        // Leads back to the save step, not to the field: run_entry_screen tests the field and goes
        // on to the checks.
        if (key == "\x1b") return Forget::back_to_save;
        const char c = key.size() == 1 ? static_cast<char>(std::toupper(key[0])) : 0;
        if (c == 'M') return Forget::leave_unsaved;
        if (c == 'R' && replace_run) return Forget::to_replace;
        // VIEW and BROWSE need at least one record to show, and reread_current falls back on
        // record 1. In an empty database both letters buzz.
        if (c == 'V' && platform::session().database.record_count > 0) return Forget::to_view;
        if (c == 'B' && platform::session().database.record_count > 0) return Forget::to_browse;
        ui::low_buzz();
    }
}

void begin_record(Entry& e) {
    ViewSession& v = e.v;
    DatabaseState& database = platform::session().database;
    if (e.entering) {
        v.values = blank_values(v.fields);
        v.record = static_cast<std::uint16_t>(database.record_count + 1);
        v.deleted = false;
        // Fills the record buffer with blanks, so that nothing of a record read earlier remains
        // under the new one.
        platform::far_copy_padded(database.record_segment, 0, "", database.record_length, ' ');
        e.old_keys = {};
    } else {
        db::RecordEnvironment env;
        env.set_record(v.record, v.deleted);
        // Must happen before the first edit, because the save needs the keys the indexes hold now.
        e.old_keys = keys_for(env);
    }
    // Copied once the values are in place; leave_field compares against it to recognise an
    // unchanged value.
    e.as_read = v.values;
    e.calculated = false;
    e.direction = 1;
    e.position = std::max(0, first_visitable(v));
    // A form without positions has no page to take, so page 1 stands in.
    v.page =
        v.form.positions.empty() ? 1 : v.form.positions[static_cast<std::size_t>(e.position)].page;
    if (platform::session().calc_mode != 0 && !e.entering) recalculate(e);
    draw_record_screen(v);
}

// Back to VIEW without saving: the record shown before is read again.
void reread_current(ViewSession& v) {
    // While a new record is typed, v.record holds its future number, but current_record still
    // names the record shown before.
    std::uint16_t record = platform::session().database.current_record;
    if (record == 0 || record > platform::session().database.record_count) record = 1;
    int status = 0;
    int deleted = 0;
    db::checked([&] { return db::fm_read_record(status, 0, record, deleted); });
    platform::session().database.current_record = record;
    v.record = record;
    v.deleted = deleted != 0;
    // Overwrites what was typed; this is the step that drops the changes.
    v.values = values_from_record(db::read_field_values(), v.fields, date_separator());
}

}  // namespace

[[noreturn]] void leave_qxview(const ViewSession& v) {
    int status = 0;
    // The data and the indexes are committed before control is handed over, since
    // return_to_main_menu does not come back.
    db::fm_commit_data(status, 0);
    for (int k = 1; k <= platform::session().database.index_count && k <= kMaxIndexes; ++k) {
        // The file manager counts indexes from 0, the database state from 1.
        db::fm_commit_index(status, k - 1);
    }
    platform::session().handover_code = v.saved_any ? 0 : 1;
    framework::return_to_main_menu();
}

Mode run_entry_screen(ViewSession& v) {
    // The mode is looked at once, here; the same loop then serves both ENTER and CHANGE.
    Entry e{v, v.mode == Mode::enter};
    begin_record(e);
    After after = first_visitable(v) < 0 ? After::check : After::edit;
    for (;;) {
        switch (after) {
            case After::edit:
                after = edit_one(e);
                break;
            case After::leave_unsaved:
                // Does not return, so this case needs no break.
                leave_qxview(v);
            case After::forget: {
                const Forget forget_answer = forget_prompt(replacing(v));
                switch (forget_answer) {
                    case Forget::leave_unsaved:
                        leave_qxview(v);
                    case Forget::to_replace:
                        return Mode::replace_run;  // the run goes on after the record it stopped on
                    case Forget::to_view:
                    case Forget::to_browse:
                        reread_current(v);
                        // The origin is reset, so that a later CHANGE does not go back to where
                        // this one was opened from.
                        v.came_from = Mode::view;
                        return forget_answer == Forget::to_browse ? Mode::browse : Mode::view;
                    case Forget::back_to_save:
                        // With no visitable position the || below stops before field_at, which
                        // would index a form that may have no positions.
                        draw_entry_legend(e.entering);
                        // The field Esc left still has its rules to pass.
                        after = first_visitable(v) < 0 || leave_field(e, field_at(e), value_at(e))
                                    ? After::check
                                    : After::edit;
                        break;
                }
                break;
            }
            case After::check: {
                if (!checks_pass(e)) {
                    after = After::edit;
                    break;
                }
                // Stands for a changed record, which is saved without a prompt; a new one gets the
                // user's answer instead.
                Prompt next = Prompt::to_view;
                if (e.entering) {
                    // Asked after the checks but before the save. Enter, R, V, B and M all save
                    // first and then go their way; C, Esc and the main-menu key do not save.
                    next = enter_prompt(replacing(v));
                    if (next == Prompt::edit) {
                        draw_entry_legend(true);
                        after = After::edit;
                        break;
                    }
                    if (next == Prompt::forget) {
                        after = After::forget;
                        break;
                    }
                    if (next == Prompt::leave_unsaved) leave_qxview(v);
                }
                if (!save(e)) {
                    after = After::edit;
                    break;
                }
                if (next == Prompt::to_main_menu) leave_qxview(v);
                if (next == Prompt::to_replace) return Mode::replace_run;
                if (next == Prompt::to_browse) return Mode::browse;
                if (next == Prompt::next_record) {
                    // Must come before begin_record, which blanks the values; F3 and F4 copy from
                    // this list in the next record.
                    v.previous = v.values;
                    begin_record(e);
                    after = After::edit;
                    break;
                }
                if (replacing(v)) return Mode::replace_run;
                // CHANGE goes back where it came from; ENTER's V shows VIEW.
                if (!e.entering && v.came_from == Mode::browse) return Mode::browse;
                return Mode::view;
            }
            case After::to_view:
                return Mode::view;
        }
    }
}

}  // namespace qb::view

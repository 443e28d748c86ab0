/*
 * Lets the user choose which records a run processes and in what order, then delivers them one at
 * a time. select_range fills a RangeState with defaults, lets the screen edit it and positions it;
 * after that the caller repeats next_in_range until it returns nonzero. Depending on the access,
 * the range walks a search list, record numbers or the primary index. The routines share the
 * session's record buffer, current record and index cursor, so reading a key text also changes
 * which record is current. Code that needs the cursor on a given entry therefore locates it again
 * first.
 */
#include "db/range_selection.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/status_check.h"
#include "expr/dates.h"
#include "expr/number_text.h"
#include "platform/clock.h"
#include "platform/far_memory.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace qb::db {
namespace {

namespace keys = platform::keys;

// The end value is field 3 and has no constant. The order matters: tests of the form field >=
// kStartField pick out the two value fields.
constexpr int kModeField = 0, kDirectionField = 1, kStartField = 2;
// Bounds both the key texts and the entry field: a value starting at column 18 ends at column 77
// at the latest.
constexpr std::size_t kLongestKeyShown = 60;

// Numbered from 1; 0 means there is no primary index, so the helpers below that take a slot or
// definition are for index access.
int primary() {
    return platform::session().database.primary_index;
}

int primary_slot() {
    return primary() - 1;
}

// The array is addressed by index number, not by slot: index 1 is indexes[1] here but slot 0 in
// file manager calls.
const IndexDef& primary_def() {
    return platform::session().database.indexes[primary()];
}

// Status 8 counts as success just as 0 does, so compare through this helper and not with 0 alone.
bool ok(int status) {
    return status == 0 || status == 8;
}

// Tells whether start and end are key values or record numbers. It holds for both index directions
// because the direction can change on the screen before position_range adjusts the access.
bool uses_keys(const RangeState& range) {
    return range.access == Access::index_forward || range.access == Access::index_backward;
}

// Reads a record into the record buffer (under the status check).
bool read_record(std::uint16_t record, bool* deleted) {
    int status = 0;
    int mark = 0;
    if (!ok(checked([&] { return fm_read_record(status, 0, record, mark); }))) return false;
    if (deleted != nullptr) *deleted = mark != 0;
    // relocate_primary_index works from this number and the record buffer, so it is set once the
    // read has succeeded and the two agree.
    platform::session().database.current_record = record;
    return true;
}

// The natural key text of an index entry's record.
std::string entry_key_text(std::uint16_t record, bool* inverted) {
    // Record 0 is what index_step gives for no entry, so an empty index ends up with empty start
    // and end texts.
    if (record == 0 || !read_record(record, nullptr)) return {};
    bool used = false;
    std::string text = natural_key_text(primary(), &used);
    // The flag is raised here but not lowered: a record whose key did not use INVERT leaves an
    // earlier finding in place.
    if (inverted != nullptr && used) *inverted = true;
    return text.substr(0, kLongestKeyShown);
}

// An index step without the error box for the two end statuses.  0 when there is no entry.
std::uint16_t index_step(bool forward) {
    int status = 0;
    std::uint16_t record = 0;
    for (;;) {
        status = forward ? fm_index_next(status, primary_slot(), record)
                         : fm_index_prev(status, primary_slot(), record);
        if (ok(status)) return record;
        // These two statuses are tested before check_status, which would otherwise report the
        // ordinary end of an index as an error.
        if (status == 9 || status == 11) return 0;
        // A retry repeats the same step. Any other answer gives 0, which callers treat like the
        // end of the index.
        if (check_status(status) != CheckResult::retry) return 0;
    }
}

// Puts the primary index's cursor on the entry of `record` (its key computed afresh).
bool locate_entry(std::uint16_t record) {
    // The read must come first, since the key is computed from the record buffer. With no primary
    // index the relocation reports 0 and this would return true, so call it for index access.
    if (record == 0 || !read_record(record, nullptr)) return false;
    return ok(relocate_primary_index());
}

// Width of the entry field for a key value. Character keys follow the key length within 1 to 60,
// so a key of 100 characters gets a field of 60.
int key_field_width() {
    const IndexDef& def = primary_def();
    if (def.key_type == 'N') return 19;
    if (def.key_type == 'D') return 10;
    return std::clamp<int>(def.key_length, 1, static_cast<int>(kLongestKeyShown));
}

// -1, 0, 1 as a natural key text of the primary index compares with another.
int compare_keys(const std::string& a, const std::string& b) {
    const char type = primary_def().key_type;
    if (type == 'N' || type == 'D') {
        double x = 0, y = 0;
        if (type == 'N') {
            // Text that does not start with a number compares as 0, and so does an unreadable date
            // below. Numbers must be compared by value: as text, "9" would sort after "10".
            x = expr::leading_number(a).value_or(0);
            y = expr::leading_number(b).value_or(0);
        } else {
            const long year = platform::now().year;
            if (!expr::text_to_date(a, year, &x)) x = 0;
            if (!expr::text_to_date(b, year, &y)) y = 0;
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Case is ignored, so "Adams" and "ADAMS" count as equal and give no warning.
    const int c = upper(a).compare(upper(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The search list is tested first because it can be in use whether or not a primary index is set.
std::string primary_display_name(const RangeState& range) {
    if (range.access == Access::search_list) return "Search List";
    if (primary() == 0) return "Record Number";
    return index_expression_text(primary()).substr(0, kLongestKeyShown);
}

// ---- The screen -------------------------------------------------------------------------------

void print_choice(std::string_view letter, std::string_view rest) {
    // The highlighted letter is the one the user types to make this choice.
    ui::set_colour(ui::screen_highlight());
    ui::print(letter);
    ui::set_colour(ui::screen_normal());
    ui::print(rest);
}

// Does not erase what stood there before; callers replacing a longer value print blanks over the
// field's width first. The normal colour is restored on return.
void print_value_at(int row, int column, std::string_view text) {
    ui::set_colour(ui::value_colour());
    ui::print_at(row, column, text);
    ui::set_colour(ui::screen_normal());
}

char mode_letter(int mode) {
    return mode == kDisplayNotDeleted ? 'N' : (mode == kDisplayDeleted ? 'D' : 'A');
}

std::string start_text(const RangeState& range) {
    return uses_keys(range) ? range.start_key : std::to_string(range.start_record);
}

std::string end_text(const RangeState& range) {
    return uses_keys(range) ? range.end_key : std::to_string(range.end_record);
}

// The labels are 17 characters long for key values and 25 for record numbers, so the value follows
// at column 18 or 26.
int value_column(const RangeState& range) {
    return uses_keys(range) ? 18 : 26;
}

// Row 16 is cleared before the test, so a warning disappears as soon as a changed value makes the
// range reachable again.
void show_warning(const RangeState& range) {
    ui::set_colour(ui::screen_normal());
    ui::clear_line(16);
    if (range.access != Access::search_list && range_warning(range)) {
        ui::set_colour(ui::screen_highlight());
        ui::print_at(16, 5, "Warning:  Ending value will not be reached !");
        ui::set_colour(ui::screen_normal());
    }
}

// Redraws everything from the range alone, which is why it also serves after a change of direction
// has exchanged start and end.
void draw_screen(const RangeState& range) {
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("   R a n g e");
    ui::locate(25, 1);
    ui::key_legend("F9", "Change Primary Index   ");
    ui::key_legend("F10", "Continue");
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 1, "Primary Index : ");
    ui::set_colour(ui::value_colour());
    ui::print(primary_display_name(range));
    ui::set_colour(ui::screen_normal());
    ui::print_at(8, 1, "Mode :  ");
    print_choice("A", "ll, ");
    print_choice("N", "ot deleted, ");
    print_choice("D", "eleted  : ");
    // The choices on rows 8 and 10 are padded so that both end at column 37; run_fields relies on
    // column 38 for both entry fields.
    print_value_at(8, 38, std::string(1, mode_letter(range.mode)));
    ui::print_at(10, 1, "Direction :  ");
    print_choice("F", "orward, ");
    print_choice("R", "everse      : ");
    print_value_at(10, 38, range.direction > 0 ? "F" : "R");
    if (range.access != Access::search_list) {
        const bool by_key = uses_keys(range);
        ui::print_at(12, 1, by_key ? "Starting value : " : "Starting record number : ");
        print_value_at(12, value_column(range), start_text(range));
        ui::print_at(14, 1, by_key ? "Ending value   : " : "Ending record number   : ");
        print_value_at(14, value_column(range), end_text(range));
    }
    show_warning(range);
}

void show_help(const RangeState& range, int field) {
    // Help mode governs the text alone: F1 and F2 still work in run_fields when nothing is shown
    // here.
    if (platform::session().help_mode == 0) return;
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    const bool by_key = uses_keys(range);
    std::string_view text;
    switch (field) {
        case kModeField:
            text = "Process All, Not Deleted or Deleted records";
            break;
        case kDirectionField:
            text = "Process in ascending or descending direction";
            break;
        case kStartField:
            text = by_key ? "Starting key value    " : "Starting record number";
            break;
        default:
            text = by_key ? "Ending key value    " : "Ending record number";
            break;
    }
    ui::set_colour(ui::value_colour());
    ui::print_at(24, 1, text);
    if (by_key && field >= kStartField) {
        ui::key_legend("F1", "Prev. key value  ");
        ui::key_legend("F2", "Next key value");
    }
    ui::set_colour(ui::screen_normal());
}

// ---- Field values -----------------------------------------------------------------------------

enum class Verdict { kept, changed, refused };

// An empty or blank entry keeps the mode. A new mode also returns kept, which is enough because
// run_fields reprints the field after either verdict.
Verdict take_mode(RangeState& range, const std::string& text) {
    if (text.empty() || text == " ") return Verdict::kept;
    // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'n' (0x6E) becomes 'N'
    // (0x4E).
    const char c = static_cast<char>(text[0] & ~0x20);
    if (c == 'A')
        range.mode = kDisplayAll;
    else if (c == 'N')
        range.mode = kDisplayNotDeleted;
    else if (c == 'D')
        range.mode = kDisplayDeleted;
    else
        return Verdict::refused;
    return Verdict::kept;
}

Verdict take_direction(RangeState& range, const std::string& text) {
    if (text.empty() || text == " ") return Verdict::kept;
    const char c = static_cast<char>(text[0] & ~0x20);
    int direction = 0;
    if (c == 'F')
        direction = 1;
    else if (c == 'R')
        direction = -1;
    else
        return Verdict::refused;
    if (direction == range.direction) return Verdict::kept;
    range.direction = direction;
    // Start and end trade places so the same records stay selected: 1 to 50 forward becomes 50 to
    // 1 in reverse. Record numbers and key texts must be swapped together, as each pair describes
    // one entry.
    std::swap(range.start_record, range.end_record);
    std::swap(range.start_key, range.end_key);
    return Verdict::changed;
}

Verdict take_record_number(std::uint16_t* record, const std::string& text) {
    const std::string trimmed = trim_leading(text);
    int value = 0;
    const auto [end, error] =
        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The whole text after leading blanks must be a number from 1 to 65535, so "12x", "0" and
    // "70000" are refused. The record count is not consulted: an end of 500 in a file of 200
    // records is accepted, and a forward run stops at 200.
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || value <= 0 ||
        value > 65535) {
        return Verdict::refused;
    }
    *record = static_cast<std::uint16_t>(value);
    return Verdict::changed;
}

// A typed key value: the entry found (the first not below it; past the last key, the last entry)
// becomes the start or end.
Verdict take_key(RangeState& range, std::uint16_t* record, std::string* key,
                 const std::string& text) {
    // An unchanged text must not seek again: with several entries under one key, the seek could
    // replace the entry chosen with F1 or F2 by another.
    if (text == trim_trailing(*key)) return Verdict::kept;
    // The seek reads its key from the index's key buffer, so this load must come directly before
    // it. range.inverted, learned from entries read earlier, makes the typed value match the
    // stored form.
    platform::far_copy_to(primary_def().key_segment, 0,
                          typed_key_buffer(primary(), text, range.inverted));
    int status = 0;
    std::uint16_t found = 0;
    status = checked([&] { return fm_index_seek(status, primary_slot(), found); });
    // Status 9 means no key is as high as the typed one. The cursor goes behind the last entry and
    // one step back returns that entry's record.
    if (status == 9) {
        int last_status = 0;
        checked([&] { return fm_index_last(last_status, primary_slot()); });
        found = index_step(false);
    } else if (!ok(status)) {
        return Verdict::refused;
    }
    if (found == 0) return Verdict::refused;
    *record = found;
    *key = entry_key_text(found, &range.inverted);
    return Verdict::changed;
}

// F1 / F2 on a key field: the entry before or after the one shown.
bool step_key(RangeState& range, std::uint16_t* record, std::string* key, bool forward) {
    // The cursor may have been left elsewhere by work on the other value field, so it is put on
    // the shown entry before stepping. At either end of the index the record and key stay
    // unchanged and the caller beeps.
    if (!locate_entry(*record)) return false;
    const std::uint16_t next = index_step(forward);
    if (next == 0) return false;
    *record = next;
    *key = entry_key_text(next, &range.inverted);
    return true;
}

// How the screen was left: F10 accepts, Escape cancels, and F9 asks for another primary index and
// a fresh start.
enum class ScreenEnd { accepted, cancelled, restart };

ScreenEnd run_fields(RangeState& range) {
    // A search list has just mode and direction; its start and end come from the list itself.
    const int fields = range.access == Access::search_list ? 2 : 4;
    int& field = range.field_cursor;
    field = std::clamp(field, 0, fields - 1);
    for (;;) {
        show_help(range, field);
        const bool is_start = field == kStartField;
        // For the mode and direction fields these point at the end value, but they are not used
        // there.
        std::uint16_t* record = is_start ? &range.start_record : &range.end_record;
        std::string* key = is_start ? &range.start_key : &range.end_key;
        int row = field == kModeField ? 8 : 10, column = 38, width = 1;
        std::string initial(
            1, field == kModeField ? mode_letter(range.mode) : (range.direction > 0 ? 'F' : 'R'));
        if (field >= kStartField) {
            row = is_start ? 12 : 14;
            column = value_column(range);
            width = uses_keys(range) ? key_field_width() : 5;
            initial = uses_keys(range) ? *key : std::to_string(*record);
        }
        ui::locate(row, column);
        const ui::FieldEntry entry = ui::enter_field(width, initial);
        const std::string& k = entry.key;
        if (k == std::string(1, keys::kEscape)) return ScreenEnd::cancelled;
        if (ui::is_key(k, platform::session().keys.f[9])) return ScreenEnd::restart;
        const bool by_key = uses_keys(range) && field >= kStartField;
        // Stepping replaces the stored value and ignores whatever was typed. The field is then
        // entered again with the new key as its initial text, so F1 and F2 can be pressed
        // repeatedly.
        if (by_key && (ui::is_key(k, platform::session().keys.f[1]) ||
                       ui::is_key(k, platform::session().keys.f[2]))) {
            if (step_key(range, record, key, ui::is_key(k, platform::session().keys.f[2]))) {
                ui::set_colour(ui::screen_normal());
                ui::print_at(row, column, std::string(static_cast<std::size_t>(width), ' '));
                print_value_at(row, column, *key);
                show_warning(range);
            } else {
                ui::beep();
            }
            continue;
        }
        const bool moves = k == std::string(1, keys::kEnter) ||
                           ui::is_key(k, platform::session().keys.down) ||
                           ui::is_key(k, platform::session().keys.up) || ui::is_f10(k);
        if (!moves) continue;
        Verdict verdict = Verdict::kept;
        if (field == kModeField)
            verdict = take_mode(range, entry.text);
        else if (field == kDirectionField)
            verdict = take_direction(range, entry.text);
        else if (by_key)
            verdict = take_key(range, record, key, entry.text);
        else
            verdict = take_record_number(record, entry.text);
        // A refused value keeps the user on the field and its stored value is offered again. This
        // also holds for F10, so the screen cannot be accepted with a bad entry.
        if (verdict == Verdict::refused) {
            ui::beep();
            continue;
        }
        // The swap changes rows 12 and 14 as well, so reprinting this one field would leave the
        // old start and end on the screen.
        if (field == kDirectionField && verdict == Verdict::changed) {
            draw_screen(range);
        } else {
            print_value_at(row, column, std::string(static_cast<std::size_t>(width), ' '));
            print_value_at(row, column,
                           field == kModeField        ? std::string(1, mode_letter(range.mode))
                           : field == kDirectionField ? std::string(range.direction > 0 ? "F" : "R")
                                                      : (by_key ? *key : std::to_string(*record)));
            if (field >= kStartField) show_warning(range);
        }
        if (ui::is_f10(k)) return ScreenEnd::accepted;
        // Movement wraps around. With four fields, up from 0 gives (0 + 3) % 4 = 3, and Enter or
        // down on 3 gives 0.
        field = ui::is_key(k, platform::session().keys.up) ? (field + fields - 1) % fields
                                                           : (field + 1) % fields;
    }
}

}  // namespace

// Discards all earlier choices and selects everything in the current order, going forward. For an
// index it reads the first and last records, so the record buffer and current record change.
void default_range(RangeState& range) {
    range = RangeState{};
    const SessionRecord& s = platform::session();
    range.end_record = s.database.record_count;
    range.access = order_access(1);
    if (range.access == Access::search_list) {
        // An unreadable or empty list leaves the record number defaults; position_range reads the
        // list again and reports a bad one.
        if (read_search_list(&range.list) && !range.list.empty()) {
            range.start_record = range.list.front();
            range.end_record = range.list.back();
        }
        return;
    }
    if (range.access != Access::index_forward) return;
    int status = 0;
    // After fm_index_first the cursor stands before the first entry and after fm_index_last behind
    // the last, so one step inward returns the end entry's record.
    checked([&] { return fm_index_first(status, primary_slot()); });
    range.start_record = index_step(true);
    checked([&] { return fm_index_last(status, primary_slot()); });
    range.end_record = index_step(false);
    range.start_key = entry_key_text(range.start_record, &range.inverted);
    range.end_key = entry_key_text(range.end_record, &range.inverted);
}

// True when the run, going in its direction, starts beyond its end value and so would not meet it.
// Equal start and end give no warning.
bool range_warning(const RangeState& range) {
    int order = 0;
    if (range.access == Access::search_list) return false;
    if (uses_keys(range)) {
        order = compare_keys(range.start_key, range.end_key);
        // An inverted index runs from high natural keys to low ones. Forward from 100 to 20
        // compares as 1, becomes -1 here and gives no warning.
        if (range.inverted) order = -order;
    } else {
        order = range.start_record < range.end_record
                    ? -1
                    : (range.start_record > range.end_record ? 1 : 0);
    }
    return range.direction > 0 ? order > 0 : order < 0;
}

// Sets the reading state so that the first next_in_range delivers the start record. It must run
// after the last change to the range, and again before a second pass over it.
void position_range(RangeState& range) {
    range.visited = 0;
    range.keys = RunKeys{};
    range.end_reached = false;
    switch (range.access) {
        case Access::search_list: {
            if (!read_search_list(&range.list)) report_bad_search_list();
            const bool forward = range.direction > 0;
            if (!range.list.empty()) {
                // Start and end are taken afresh from the list in run order. For the list 4, 9, 2
                // in reverse, the start is 2, the end is 4 and the position is 2.
                range.start_record = forward ? range.list.front() : range.list.back();
                range.end_record = forward ? range.list.back() : range.list.front();
            }
            range.list_position = forward ? 0 : static_cast<std::int64_t>(range.list.size()) - 1;
            return;
        }
        case Access::record_number:
            // Stands one record before the start as seen in run order: a reverse run from 10
            // stores 11, and the first step gives 10.
            range.current_record = static_cast<std::uint16_t>(range.start_record - range.direction);
            return;
        case Access::index_forward:
        case Access::index_backward: {
            const bool forward = range.direction > 0;
            range.access = forward ? Access::index_forward : Access::index_backward;
            int status = 0;
            if (!locate_entry(range.start_record)) {
                // No start entry to stand on: the whole index in the chosen direction.
                if (forward)
                    checked([&] { return fm_index_first(status, primary_slot()); });
                else
                    checked([&] { return fm_index_last(status, primary_slot()); });
                return;
            }
            // One step against the direction, so that the first step lands on the start entry.
            if (index_step(!forward) == 0) {
                if (forward)
                    checked([&] { return fm_index_first(status, primary_slot()); });
                else
                    checked([&] { return fm_index_last(status, primary_slot()); });
            }
            return;
        }
    }
}

// Returns false when the user presses Escape, with the range not positioned. F9 leads back to the
// defaults, because start and end keys of the old index mean nothing in the new one.
bool select_range(RangeState& range) {
    for (;;) {
        default_range(range);
        draw_screen(range);
        const ScreenEnd end = run_fields(range);
        if (end == ScreenEnd::cancelled) return false;
        if (end == ScreenEnd::restart) {
            choose_primary_index();
            continue;
        }
        position_range(range);
        return true;
    }
}

bool RunKeys::key_waiting() {
    // The keyboard is polled on the first call and then once in kKeyCheckStep records, which keeps
    // long runs fast. Once a key is found, polling happens on each call until none is waiting.
    if (records_++ % kKeyCheckStep == 0 || coming_) coming_ = ui::key_waiting();
    return coming_;
}

// Returns 0 with the next matching record in the record buffer and its deleted mark in
// range.deleted, or 1 when the run is over. Records the mode hides are skipped inside the loop.
int next_in_range(RangeState& range) {
    DatabaseState& database = platform::session().database;
    for (;;) {
        // Keys other than Escape are read and dropped, so they do not pile up during a run.
        if (range.keys.key_waiting() && ui::read_key() == std::string(1, keys::kEscape)) return 1;
        // Tested at the start of a step, so the end record itself is still delivered and the call
        // after it returns 1.
        if (range.end_reached) return 1;
        // Counts records the mode hides as well, so this is progress through the range and not the
        // number delivered.
        ++range.visited;
        std::uint16_t record = 0;
        switch (range.access) {
            case Access::search_list: {
                const std::int64_t at = range.list_position;
                if (at < 0 || at >= static_cast<std::int64_t>(range.list.size())) return 1;
                record = range.list[static_cast<std::size_t>(at)];
                range.list_position += range.direction;
                if (range.list_position < 0 ||
                    range.list_position >= static_cast<std::int64_t>(range.list.size())) {
                    range.end_reached = true;
                }
                break;
            }
            case Access::record_number: {
                const int next = range.current_record + range.direction;
                if (next < 1 || next > database.record_count) return 1;
                range.current_record = static_cast<std::uint16_t>(next);
                record = range.current_record;
                // The file's first or last record ends the run even if the chosen end record is
                // never met.
                if ((range.direction > 0 && record == database.record_count) ||
                    (range.direction < 0 && record == 1)) {
                    range.end_reached = true;
                }
                break;
            }
            case Access::index_forward:
            case Access::index_backward:
                record = index_step(range.access == Access::index_forward);
                if (record == 0) return 1;
                break;
        }
        // A record that cannot be read ends the run instead of being skipped.
        if (!read_record(record, &range.deleted)) return 1;
        // Checked before the mode filter: a deleted end record still ends a run over records that
        // are not deleted.
        if (record == range.end_record) range.end_reached = true;
        const bool shown = range.mode == kDisplayAll ||
                           (range.mode == kDisplayNotDeleted && !range.deleted) ||
                           (range.mode == kDisplayDeleted && range.deleted);
        if (shown) return 0;
        if (range.end_reached) return 1;
    }
}

}  // namespace qb::db

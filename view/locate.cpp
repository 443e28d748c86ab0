/*
 * Runs through the records in the current order to find a text, to show records in passing or to
 * replace a text. The runs share one pattern: step the order with v.order.quiet set, look at the
 * record reached, and stop on a result, a key or the end. What was asked for stays in v.runs,
 * which lets a Locate go on from its match and a Replace resume after the entry screen. Search
 * texts are upper-cased and put into each field's form once, before the records are read.
 */
#include "view/locate.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/range_selection.h"
#include "db/record_buffer.h"
#include "db/record_image.h"
#include "db/record_order.h"
#include "db/status_check.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/sound.h"
#include "view/entry_screen.h"
#include "view/field_rules.h"
#include "view/field_selection.h"
#include "view/memo_store.h"
#include "view/record_rewrite.h"
#include "view/record_save.h"
#include "view/record_screen.h"
#include "view/record_values.h"
#include "view/text_find.h"
#include "view/view_loop.h"

namespace qb::view {

namespace {

constexpr int kReplaceWidth = 60;
constexpr int kFlashes = 3;  // new, old and new value in turn before the verification waits
constexpr auto kFlashTime = std::chrono::milliseconds(200);

int current_year() {
    return platform::now().year;
}

// The order follows the primary index only if one is set and the search list state is not 1.
// Replace asks this to know whether its place in the index must be found again after a save.
bool through_index() {
    return platform::session().database.primary_index != 0 &&
           platform::session().search_list_state != 1;
}

// Where the order stands, to come back to it.
struct Spot {
    std::uint16_t record = 0;
    std::uint32_t list_position = 0;
    bool deleted = false;
    int direction = 1;
};

Spot here(const ViewSession& v) {
    return {v.record, v.order.list_position, v.deleted, v.order.direction};
}

// Record 0 stands for no record: position and direction are still put back, but no record is
// taken.
void back_to(ViewSession& v, const Spot& spot) {
    v.record = spot.record;
    stay_on(v, spot.list_position);
    v.order.direction = spot.direction;
    if (v.record != 0) take_current_record(v, spot.deleted);
}

void progress(std::string_view what) {
    clear_row(24);
    ui::message_line(std::string(what) + " in Progress    [Press SPACE to exit]",
                     ui::MessageKind::notice);
}

// "No matches found.   " and a key press.
void no_matches() {
    clear_row(24);
    ui::message_line("No matches found.   ", ui::MessageKind::notice);
    clear_row(25);
    ui::locate(25, 1);
    ui::press_enter();
    clear_row(24);
}

// A key waiting during a run: Space stops it (true); the main-menu key leaves QXVIEW; other
// keys are dropped.
bool run_stopped(const ViewSession& v) {
    // Returns at once when no key is waiting, so a run is not held up between records.
    if (!ui::key_waiting()) return false;
    const std::string key = ui::read_key();
    if (ui::is_main_menu_key(key)) leave_qxview(v);
    return key == " ";
}

// The result runs parallel to v.fields with slot 0 left empty, so a field number indexes both.
// Each field has its own text because a date is searched in its stored form while other types are
// not.
std::vector<std::string> texts_for(const ViewSession& v, const std::string& upper_text) {
    std::vector<std::string> texts(v.fields.size());
    for (std::size_t i = 1; i < v.fields.size(); ++i) {
        texts[i] = text_for_field(v.fields[i], upper_text, current_year());
    }
    return texts;
}

bool any_calculated(const ViewSession& v, const std::vector<bool>& fields) {
    // Calculated fields are numbered after the data fields: with 5 data fields the first one is 6.
    for (std::size_t i = static_cast<std::size_t>(v.data_fields) + 1; i < fields.size(); ++i) {
        if (fields[i]) return true;
    }
    return false;
}

// The stored values of the record in the record buffer, with the calculated fields when the
// search looks at them.
void values_of_record(const ViewSession& v, bool with_calculated, std::vector<std::string>* out) {
    db::read_field_values(out);
    if (!with_calculated) return;
    // The calculation works on display forms, so the stored values are converted for it. Only the
    // calculated results are copied back below; the data fields in out keep their stored forms,
    // which the search compares.
    std::vector<std::string> shown = values_from_record(*out, v.fields, date_separator());
    recompute_calculated(v.fields, v.rules, v.form, v.data_fields, v.record, v.order.deleted,
                         &shown);
    out->resize(v.fields.size());
    for (std::size_t i = static_cast<std::size_t>(v.data_fields) + 1; i < v.fields.size(); ++i) {
        (*out)[i] = shown[i];
    }
}

// A row 25 input; nullopt when it is cancelled (Esc or nothing typed).
std::optional<std::string> ask_text(std::string_view prompt, int width, bool empty_cancels) {
    // An empty answer is not always a cancel: as the replacement text it means that the found text
    // is removed.
    const ui::FieldEntry entry = prompt_entry(prompt, width, "");
    if (entry.key == "\x1b" || (empty_cancels && entry.text.empty())) return std::nullopt;
    return entry.text;
}

void locate_run(ViewSession& v, bool from_first) {
    LocateState& l = v.runs.locate;
    const Spot before = here(v);
    const std::vector<std::string> texts = texts_for(v, l.text);
    const bool calculated = any_calculated(v, l.fields);
    // The entries hold views into texts, which therefore has to live unchanged for the whole run.
    const std::vector<SearchedField> searched = searched_fields(v, texts, l.fields);
    std::vector<std::string> stored;
    std::vector<std::string_view> views;
    // Views of the record buffer are made once: the buffer stays where it is during the run.
    const bool viewed = !calculated && db::view_field_values(&views);
    db::RunKeys keys;
    v.order.quiet = true;
    progress("Locate");
    // The mode is off until a match sets it, so a run that ends in any other way leaves Locate
    // mode.
    l.mode = false;
    // Going on starts with a step, so the match now shown is not found again.
    int result = from_first ? db::first_record(v.order) : db::step_record(v.order);
    for (;;) {
        // An interrupted step still leaves the run on a record, and that one is shown instead of
        // the one before the run.
        if (result == db::kStepInterrupted) {
            take_current_record(v, v.order.deleted);
            break;
        }
        if (result != db::kStepFound) {
            v.order.quiet = false;
            no_matches();
            back_to(v, before);
            break;
        }
        v.record = platform::session().database.current_record;
        // The stored values straight from the record buffer, unless calculated fields are
        // searched too.
        if (!viewed) {
            // The views point into stored, so they are made anew each time it has been refilled.
            values_of_record(v, calculated, &stored);
            views.assign(stored.begin(), stored.end());
        }
        // The record is tested before the keyboard, so a match is kept even when Space is already
        // waiting.
        if (record_holds(views, searched)) {
            take_current_record(v, v.order.deleted);
            l.mode = true;
            break;
        }
        // A key other than Space is taken and dropped by run_stopped, and the run continues with
        // the next step.
        if (keys.key_waiting() && run_stopped(v)) {
            ui::low_buzz();
            take_current_record(v, v.order.deleted);
            break;
        }
        result = db::step_record(v.order);
    }
    v.order.quiet = false;
    clear_row(24);
}

// ---- Replace ----

// The record's values with every occurrence replaced in the selected fields; false when the
// text is in none of them.  *changed tells whether any value differs.
bool replaced_values(const ViewSession& v, const std::vector<std::string>& stored,
                     const std::vector<std::string>& texts, std::vector<std::string>* values,
                     bool* changed) {
    const ReplaceState& r = v.runs.replace;
    const char separator = date_separator();
    bool found = false;
    *changed = false;
    // The loop ends at the data fields: calculated fields are results and have no stored value to
    // replace in.
    for (int i = 1; i <= v.data_fields && i < static_cast<int>(r.fields.size()); ++i) {
        const auto f = static_cast<std::size_t>(i);
        const FieldDef& def = v.fields[f];
        if (!r.fields[f] || def.type == 'M') continue;
        int count = 0;
        std::string shown;
        if (def.type == 'D') {
            // In the stored form, as Locate finds it; the result must still be a date.
            const std::string with = text_for_field(def, upper(r.with), current_year());
            // The date is replaced in its 8 stored digits and then checked by a round trip through
            // the display form. If the conversion refuses it or gives back other digits, the field
            // keeps its value, though the record still counts as holding the text.
            const std::string date = replace_upper(stored[f], texts[f], with, 8, &count);
            if (count == 0) continue;
            found = true;
            std::string check;
            shown = db::stored_to_display(date, separator);
            if (db::date_to_stored(shown, current_year(), &check) != db::DateError::none ||
                check != date) {
                continue;  // not a date any more: the field keeps its value
            }
        } else {
            const std::string value = replace_upper((*values)[f], texts[f], r.with,
                                                    static_cast<std::size_t>(def.width), &count);
            // The count decides whether the text was there, not a comparison of values. Replacing
            // SMITH by SMITH makes found true and leaves changed false, so the record counts as a
            // match but is not saved.
            if (count == 0) continue;
            found = true;
            // type_accepts also gives the form to show, which is what is compared and kept; a
            // value it refuses leaves this field alone and the other fields go on.
            if (!type_accepts(def, value, current_year(), separator, &shown)) continue;
        }
        if (shown != (*values)[f]) {
            (*values)[f] = shown;
            *changed = true;
        }
    }
    return found;
}

// Reads by number, outside the order, and makes the record current. The deleted mark it receives
// is not passed on, so a caller that needs v.order.deleted has to set it.
void read_record(std::uint16_t record) {
    int status = 0;
    int deleted = 0;
    db::checked([&] { return db::fm_read_record(status, 0, record, deleted); });
    platform::session().database.current_record = record;
}

// The run deals with replace, bypass and quit itself; change and enter make it return to the
// caller with its place noted.
enum class Verdict { replace, bypass, quit, change, enter };

// Shows the record old and new in turn, then asks.
Verdict verify(ViewSession& v, const std::vector<std::string>& old_values,
               const std::vector<std::string>& new_values, ShowRecord show) {
    // Enter is neither offered nor accepted while the search list state is 1.
    const bool list = platform::session().search_list_state == 1;
    auto legend = [&] {
        clear_row(24);
        ui::message_line("Verify replacement.", ui::MessageKind::notice);
        clear_row(25);
        ui::locate(25, 1);
        command_item("R", "eplace  ");
        command_item("B", "ypass  ");
        command_item("Q", "uit  ");
        command_item("C", "hange  ");
        if (!list) command_item("E", "nter  ");
        ui::hide_cursor();
    };
    for (int i = 0; i < kFlashes && !ui::key_waiting(); ++i) {
        v.values = i % 2 == 0 ? new_values : old_values;
        show(v);
        legend();
        std::this_thread::sleep_for(kFlashTime);
    }
    v.values = new_values;
    show(v);
    legend();
    // A key pressed during the flashes has not been read yet, so it is taken here as the answer.
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        // Keys that come as more than one character become 0, match no letter and, unless handled
        // as menu key or Escape, end at the buzz.
        const char c = key.size() == 1 ? upper(key[0]) : '\0';
        if (c == 'R') return Verdict::replace;
        if (c == 'B') return Verdict::bypass;
        if (c == 'Q' || ui::is_escape(key)) return Verdict::quit;
        if (c == 'C' && (platform::session().session_flags & 2) == 0) return Verdict::change;
        if (c == 'E' && !list) return Verdict::enter;
        ui::low_buzz();
    }
}

// Asked after R in the verification, as a second step before anything is written. The main-menu
// key counts as No here and does not leave.
bool confirm_replacement() {
    clear_row(25);
    ui::locate(25, 1);
    ui::print("Do replacement :  ");
    command_item("Y", "es  ");
    command_item("N", "o");
    ui::hide_cursor();
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) return false;
        const char c = key.size() == 1 ? upper(key[0]) : '\0';
        if (c == 'Y') return true;
        if (c == 'N' || ui::is_escape(key)) return false;
        ui::low_buzz();
    }
}

// Does one stretch of a replace run. It returns Mode::view when the run is over, or the entry
// screen's mode when the user wants to edit the record; the place is then kept in r for
// resume_replace. Matches and visited records are cleared only for a run from the first record, so
// they carry over when it resumes.
Mode replace_run(ViewSession& v, bool from_first, ShowRecord show) {
    ReplaceState& r = v.runs.replace;
    const std::vector<std::string> texts = texts_for(v, r.what);
    std::vector<std::string> stored;
    v.order.quiet = true;
    r.running = false;
    if (from_first) {
        r.matched = 0;
        // There is one slot for each 16-bit record number, so a record number can index it without
        // a range check.
        r.visited.assign(65536, false);
    }
    const Spot before = here(v);
    Spot last_match = before;
    bool interrupted = false;
    int result = from_first ? db::first_record(v.order) : db::step_record(v.order);
    progress("Replace");
    for (;;) {
        if (result == db::kStepInterrupted) {
            interrupted = true;
            break;
        }
        if (result != db::kStepFound) break;
        const std::uint16_t record = platform::session().database.current_record;
        v.record = record;
        v.deleted = v.order.deleted;
        std::vector<std::string> values;
        bool changed = false;
        bool holds = false;
        // A saved record whose index key changed can turn up again further along the order.
        // Without this mark, replacing A by AA would lengthen the same value each time the run met
        // it.
        if (!r.visited[record]) {
            r.visited[record] = true;
            db::read_field_values(&stored);
            values = values_from_record(stored, v.fields, date_separator());
            holds = replaced_values(v, stored, texts, &values, &changed);
        }
        if (holds) {
            ++r.matched;
            last_match = here(v);
            // Without verification a record is written only if a value differs; a match alone does
            // not cause a save.
            bool save = changed && !r.verify;
            if (r.verify) {
                take_current_record(v, v.order.deleted);
                const Verdict verdict = verify(v, v.values, values, show);
                // The verification leaves the proposed values in v.values, so the record is taken
                // again to bring back what is really stored.
                take_current_record(v, v.order.deleted);
                // This match is already counted and noted in last_match, so quitting ends with
                // this record on the screen.
                if (verdict == Verdict::quit) break;
                if (verdict == Verdict::change || verdict == Verdict::enter) {
                    // The entry screen takes over from here. The record, its list position and its
                    // deleted mark are what resume_replace needs to step on from this place.
                    r.running = true;
                    r.at_record = v.record;
                    r.at_position = v.order.list_position;
                    r.at_deleted = v.deleted;
                    v.order.quiet = false;
                    v.came_from = Mode::replace_run;
                    return verdict == Verdict::change ? Mode::change : Mode::enter;
                }
                // The order of the tests matters: a record with no changed value is passed over
                // without asking for confirmation.
                save = verdict == Verdict::replace && changed && confirm_replacement();
                // The verification has written over row 24, so the progress line is put back.
                progress("Replace");
            }
            if (save) {
                // The record after it, before a changed index key moves it along the order.
                const Spot spot = here(v);
                result = db::step_record(v.order);
                // The step has made the next record current. Its number, deleted mark and position
                // are noted because the record to be saved is now read back and takes its place.
                const std::uint16_t next = platform::session().database.current_record;
                const bool next_deleted = v.order.deleted;
                const std::uint32_t next_position = v.order.list_position;
                read_record(spot.record);
                bool moved = false;
                rewrite_record(v, values, &moved);
                if (result == db::kStepFound) {
                    read_record(next);
                    v.order.deleted = next_deleted;
                    v.order.list_position = next_position;
                    // The rewrite may have changed the index, so the place in it is found again
                    // from the next record before another step is made.
                    if (through_index()) db::relocate_primary_index();
                } else {
                    // With any result other than a found record there is nothing to go on to, so
                    // the run ends standing on the record just saved.
                    v.order.list_position = spot.list_position;
                    v.record = spot.record;
                    break;
                }
                // The check is repeated here because the continue below passes by the one at the
                // end of the loop.
                if (run_stopped(v)) {
                    interrupted = true;
                    break;
                }
                // The result already stands for the next record; stepping again at the end of the
                // loop would skip it.
                continue;
            }
        }
        if (run_stopped(v)) {
            interrupted = true;
            break;
        }
        result = db::step_record(v.order);
    }
    v.order.quiet = false;
    clear_row(24);
    // An interrupted run shows the record it reached, a run without matches the one shown before
    // it, and a finished run its last match. The count includes matches from before a visit to the
    // entry screen, so a resumed run that finds no more does not report that there were none.
    if (interrupted) {
        ui::low_buzz();
        take_current_record(v, v.order.deleted);
    } else if (r.matched == 0) {
        no_matches();
        back_to(v, before);
    } else {
        back_to(v, last_match);
    }
    return Mode::view;
}

}  // namespace

std::vector<SearchedField> searched_fields(const ViewSession& v,
                                           const std::vector<std::string>& texts,
                                           const std::vector<bool>& fields) {
    std::vector<SearchedField> searched;
    // The shortest of the three lists sets the limit, so a selection made for fewer fields cannot
    // lead past an end. Slot 0 is no field and is left out.
    const std::size_t n = std::min({fields.size(), texts.size(), v.fields.size()});
    for (std::size_t i = 1; i < n; ++i) {
        if (fields[i]) searched.push_back({i, v.fields[i].type == 'M', texts[i]});
    }
    return searched;
}

// Stops at the first field that holds its text. The texts must already be upper-cased, as
// texts_for receives them.
bool record_holds(const std::vector<std::string_view>& stored,
                  const std::vector<SearchedField>& searched) {
    for (const SearchedField& s : searched) {
        if (s.field >= stored.size()) break;  // in field order: the rest are beyond it too
        const std::string_view value = stored[s.field];
        if (s.memo) {
            // A blank memo reference or a memo that cannot be loaded counts as not holding the
            // text, and the other fields are still looked at.
            if (rtrim_len(value) == 0 || load_memo(value) == MemoLoad::failed) continue;
            if (find_upper(loaded_memo_text(), s.text) != std::string_view::npos) return true;
        } else if (find_upper(value, s.text) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void draw_locate_legend() {
    clear_row(24);
    ui::locate(24, 1);
    ui::key_legend("F9", "Exit Locate   ");
    ui::key_legend("F10", "Continue Locate   ");
}

void start_locate(ViewSession& v) {
    LocateState& l = v.runs.locate;
    // The prompt takes 16 of the 80 columns, which leaves 64 for the text.
    const std::optional<std::string> text = ask_text("Look for what : ", 80 - 16, true);
    if (!text) {
        ui::low_buzz();
        return;
    }
    std::optional<std::vector<bool>> fields =
        select_fields(v.fields, "Look in which field(s)", l.fields);
    if (!fields) return;
    // The state changes only after both questions are answered, so a cancelled start keeps the
    // earlier text and fields.
    l.text = upper(*text);
    l.fields = std::move(*fields);
    locate_run(v, true);
}

void continue_locate(ViewSession& v) {
    locate_run(v, false);
}

void end_locate(ViewSession& v) {
    v.runs.locate.mode = false;
}

void run_hop(ViewSession& v, int direction, ShowRecord show) {
    v.order.direction = direction;
    v.order.quiet = true;
    for (;;) {
        // The position is noted before each step, so a step that finds no record can be undone and
        // the last one shown stays current.
        const std::uint32_t at = v.order.list_position;
        const int result = db::step_record(v.order);
        if (result != db::kStepFound && result != db::kStepInterrupted) {
            ui::low_buzz();
            stay_on(v, at);
            // The direction is turned at an end of the order: after kStepEnd it becomes -1, after
            // any other failed step +1.
            v.order.direction = result == db::kStepEnd ? -1 : 1;
            break;
        }
        take_current_record(v, v.order.deleted);
        show(v);
        clear_row(24);
        ui::message_line("Hop (Auto-advance)", ui::MessageKind::notice);
        // The record reached by an interrupted step has been shown by now; only the hop ends.
        if (result == db::kStepInterrupted) break;
        if (ui::key_waiting()) {
            const std::string key = ui::read_key();
            if (ui::is_main_menu_key(key)) leave_qxview(v);
            break;
        }
    }
    v.order.quiet = false;
    clear_row(24);
}

Mode start_replace(ViewSession& v, ShowRecord show) {
    ReplaceState& r = v.runs.replace;
    if ((platform::session().session_flags & 2) != 0) {
        ui::low_buzz();
        return Mode::view;
    }
    const std::optional<std::string> what = ask_text("Replace what : ", kReplaceWidth, true);
    if (!what) return Mode::view;
    const std::optional<std::string> with = ask_text("With what : ", kReplaceWidth, false);
    if (!with) return Mode::view;
    std::optional<std::vector<bool>> fields =
        select_fields(v.fields, "Search and replace in which field(s)", r.fields);
    // A selection with no field marked is treated like a cancelled one.
    if (!fields || std::find(fields->begin(), fields->end(), true) == fields->end()) {
        ui::low_buzz();
        return Mode::view;
    }
    show(v);
    clear_row(25);
    ui::locate(25, 1);
    ui::print("Verify each replacement :  ");
    command_item("Y", "es  ");
    command_item("N", "o");
    ui::hide_cursor();
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) leave_qxview(v);
        if (ui::is_escape(key)) return Mode::view;
        const char c = key.size() == 1 ? upper(key[0]) : '\0';
        if (c == 'Y' || c == 'N') {
            r.verify = c == 'Y';
            break;
        }
        ui::low_buzz();
    }
    // Only the text to look for is upper-cased, for comparing. The replacement keeps its case
    // because it goes into the records.
    r.what = upper(*what);
    r.with = *with;
    r.fields = std::move(*fields);
    return replace_run(v, true, show);
}

Mode resume_replace(ViewSession& v, ShowRecord show) {
    ReplaceState& r = v.runs.replace;
    v.came_from = Mode::view;
    // The visited list is filled by the first run, so an empty one means there is no run to
    // resume.
    if (r.visited.empty()) return Mode::view;
    v.record = r.at_record;
    stay_on(v, r.at_position);
    v.deleted = r.at_deleted;
    // The place noted by the verification is set up first because the run begins with a step from
    // it, to the record after the one edited.
    return replace_run(v, false, show);
}

}  // namespace qb::view

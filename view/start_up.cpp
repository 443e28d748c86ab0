/*
 * Prepares a ViewSession before its first screen. load_definitions reads the field rules and the
 * input form, starting from defaults for both, and builds the field table and blank values.
 * start_view needs that table, so it runs second: it opens the record order, tries to load a first
 * record and settles the mode really used, which the number of records or a search list can turn
 * into another.
 */
#include "view/start_up.h"

#include "db/file_manager.h"
#include "db/record_buffer.h"
#include "db/record_order.h"
#include "db/status_check.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"
#include "view/record_values.h"
#include "view/view_loop.h"

namespace qb::view {

namespace {

// Side files are a few kilobytes; anything far larger is not one of ours.
constexpr std::int64_t kMaxSideFile = 1 << 20;

void report_damaged(std::string_view what) {
    ui::beep();
    ui::message_line(what, ui::MessageKind::error);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::press_enter();
}

// Errors that mean the form cannot be opened at all: load_definitions then keeps the default form
// without a message. Other errors are reported as damage.
bool unreadable(int error) {
    return error == platform::kDosFileNotFound || error == platform::kDosBadName ||
           error == platform::kDosPathNotFound || error == platform::kDosAccessError;
}

}  // namespace

// Returns 0 with the whole file in `text`, else an error code; a failed read may already have
// resized `text`, so use it only on 0.
int read_side_file(std::string_view extension, std::string* text) {
    const SessionRecord& s = platform::session();
    const std::string name =
        s.data_drive.str() + s.data_dir.str() + s.database.name.str() + std::string(extension);
    int handle = -1;
    int error = platform::dos_open(name, platform::DosAccess::read, &handle);
    if (error != 0) return error;
    std::int64_t length = 0;
    error = platform::dos_file_length(handle, &length);
    // Checked before the resize, so an oversized file is never given a buffer; exactly 1,048,576
    // bytes still passes.
    if (error == 0 && length > kMaxSideFile) error = platform::kDosIoError;
    if (error == 0) {
        text->resize(static_cast<std::size_t>(length));
        error = platform::dos_read_exact(handle, text->data(), text->size());
    }
    platform::dos_close(handle);
    return error;
}

void load_definitions(ViewSession& v) {
    const DatabaseState& database = platform::session().database;
    v.data_fields = std::min<int>(database.field_count, kMaxFields);
    std::string text;
    v.rules = empty_rules(v.data_fields);
    int error = read_side_file(".RUL", &text);
    // A database without a rules file is normal; any other failure, refused access included, is
    // reported.
    bool rules_damaged = error != 0 && error != platform::kDosFileNotFound;
    if (error == 0) {
        RulesReading reading = read_rules(text, database);
        rules_damaged = reading.damaged;
        v.rules = std::move(reading.rules);
    }
    v.form = default_form(database);
    bool form_damaged = false;
    error = read_side_file(".IF" + platform::session().input_form_letter.str(), &text);
    if (unreadable(error)) {
        // The session stops naming a form that could not be opened.
        platform::session().input_form_letter = "";
    } else if (error != 0) {
        form_damaged = true;
    } else {
        FormReading reading = read_form(text, database);
        form_damaged = reading.damaged;
        v.form = std::move(reading.form);
    }
    v.fields = screen_fields_of(database, v.form);
    // One rule entry per screen field: 5 data and 2 calculated fields make 8 entries, counting the
    // unused entry 0.
    v.rules.rules.resize(v.fields.size());
    v.values = blank_values(v.fields);
    v.previous = v.values;
    if (rules_damaged || form_damaged) {
        ui::set_colour(ui::screen_normal());
        ui::clear_screen();
        if (rules_damaged) report_damaged("Invalid Field Rules File: no field rules are used");
        if (form_damaged) report_damaged("Invalid Input Form File: the default form is used");
    }
}

void start_view(ViewSession& v, Mode requested) {
    DatabaseState& database = platform::session().database;
    database.current_record = 0;
    db::start_order(v.order);  // opens the search list when it is in use
    if ((requested == Mode::enter || requested == Mode::change) && database.record_count > 0) {
        int status = 0;
        int deleted = 0;
        const std::uint16_t last = database.record_count;
        // The last record is read just for its values, which become v.previous; current_record is
        // cleared again afterwards. A failed read leaves v.previous as it was.
        if (db::checked([&] { return db::fm_read_record(status, 0, last, deleted); }) == 0) {
            v.previous = values_from_record(db::read_field_values(), v.fields, date_separator());
        }
        database.current_record = 0;
    }
    Mode mode = requested;
    // ENTER and CHANGE give way to VIEW while a search list is in use.
    if (platform::session().search_list_state == 1 && mode != Mode::browse) mode = Mode::view;
    if (mode == Mode::replace_run) {
        // Started in a replace run, QXVIEW steps from the start of the order (the WAIT marker,
        // the fetch message and Space as in any step) and shows VIEW on what it reached; an end
        // of the order is reported with the buzz, and no record is shown.
        step_and_show(v);
        v.mode = Mode::view;
        v.came_from = Mode::view;
        platform::session().handover_code = 1;
        return;
    }
    // An empty database turns BROWSE into VIEW here, and VIEW into ENTER below, with a beep.
    if (mode == Mode::browse && database.record_count == 0) mode = Mode::view;
    if (mode != Mode::enter) {
        const std::uint32_t at = v.order.list_position;
        if (db::first_record(v.order) == db::kStepFound) {
            take_current_record(v, v.order.deleted);
        } else {
            // Puts back the list position that the failed step may have moved, and leaves no
            // record current.
            v.order.list_position = at;
            database.current_record = 0;
        }
        (void)at;
    }
    if (mode == Mode::view && database.record_count == 0) {
        ui::beep();
        mode = Mode::enter;
    }
    // CHANGE needs a record to work on; record 0 means none was taken.
    if (mode == Mode::change && v.record == 0) mode = Mode::view;
    v.mode = mode;
    v.came_from = Mode::view;
    // Nothing saved yet: whichever way QXVIEW is left, QXMAIN goes straight to its menu.
    platform::session().handover_code = 1;
}

}  // namespace qb::view

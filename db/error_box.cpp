// The status check after a file-manager call and the error box on rows 24 and 25.
#include "db/file_manager.h"
#include "db/status_check.h"
#include "framework/main_menu_return.h"
#include "platform/console/keyboard.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::db {
namespace {

ErrorSource g_source;

int fetch_detail() {
    return g_source.detail ? g_source.detail() : 0;
}
std::uint16_t fetch_location() {
    return g_source.location ? g_source.location() : 0;
}
void fetch_aux() {
    if (g_source.aux) g_source.aux();  // fetched as the error path always did; not used
}

// 160 cells: rows 24 and 25.
constexpr int kBoxCells = 160;

// Replaces whatever rows 24 and 25 held (the Database Directory's key legend).
void show_not_ours() {
    ui::beep();
    ui::clear_line(24);
    ui::clear_line(25);
    ui::message_line(platform::session().database.name.str() + " is not a QUILLBASE data file! ",
                     ui::MessageKind::error);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
}

void show_choices(bool retry) {
    const ui::ScreenFields fields = ui::screen_fields();
    const ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    int column = 1;
    if (retry) {
        ui::scr_write_initial(fields, 25, column, normal.foreground, normal.background,
                              high.foreground, high.background, "Re-try  ");
        column += 8;
    }
    ui::scr_write_initial(fields, 25, column, normal.foreground, normal.background, high.foreground,
                          high.background, "Exit to Main Menu");
}

// Waits for R (when offered), E, Esc or Enter.  True for Re-try.
bool wait_for_choice(bool retry) {
    for (;;) {
        const std::string key = ui::read_key();
        if (key.size() != 1) continue;
        const char c = key[0];
        if (retry && (c == 'R' || c == 'r')) return true;
        if (c == 'E' || c == 'e' || c == platform::keys::kEscape || c == platform::keys::kEnter)
            return false;
    }
}

}  // namespace

void set_error_source(ErrorSource source) {
    g_source = source;
}

CheckResult check_status(int status, bool browsing, bool replacing) {
    if (status == 0 || status == 8) return CheckResult::done;
    console::discard_pending_keys();
    const ProgramKind kind = program_kind();
    int detail = 0;
    if (needs_detail(kind, status)) {
        detail = fetch_detail();
        fetch_aux();
    }
    switch (classify_status(kind, status, detail, browsing, replacing)) {
        case StatusVerdict::success:
            return CheckResult::done;
        case StatusVerdict::not_ours:
            show_not_ours();
            return CheckResult::not_ours;
        case StatusVerdict::browse_end:
            return CheckResult::browse_end;
        case StatusVerdict::no_key:
            ui::beep();
            return CheckResult::no_key;
        case StatusVerdict::out_of_range:
            return CheckResult::out_of_range;
        case StatusVerdict::box:
            break;
    }
    return error_box(status, detail) ? CheckResult::retry : CheckResult::done;
}

bool error_box(int status) {
    return error_box(status, fetch_detail());
}

bool error_box(int status, int detail) {
    const ui::ScreenFields fields = ui::screen_fields();
    std::string saved(2 * kBoxCells, '\0');
    ui::scr_save(fields, 24, 1, saved);
    const ColourPair normal = ui::screen_normal();
    ui::scr_fill(fields, 24, 1, normal.foreground, normal.background, kBoxCells);
    const ErrorBoxText box = error_box_text(
        program_kind(), platform::session().tables.error_classes, fetch_location(), detail, status);
    const ColourPair error = ui::message_highlight();
    ui::scr_write(fields, 24, 1, error.foreground, error.background, box.message);
    if (!box.id_line.empty()) {
        ui::scr_write(fields, 24, 45, error.foreground, error.background, box.id_line);
    }
    show_choices(box.retry_offered);
    const bool retry = wait_for_choice(box.retry_offered);
    ui::scr_restore(fields, 24, 1, saved);
    if (retry) return true;
    if (program_kind() == ProgramKind::view) platform::session().handover_code = 0;
    framework::return_to_main_menu(program_kind() == ProgramKind::main
                                       ? framework::LoadingTitle::main_program
                                       : framework::LoadingTitle::module);
}

}  // namespace qb::db

// The status check after a file-manager call and the error box on rows 24 and 25.
#include <algorithm>

#include "db/file_manager.h"
#include "db/status_check.h"
#include "engine/detail_codes.h"
#include "framework/main_menu_return.h"
#include "platform/console/keyboard.h"
#include "platform/dos_files.h"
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

// Each fetch below tests its own callback, so a source may replace one value and leave the others
// to the file manager.
ErrorSource g_source;

// Unbound, the resident file manager's own.
int fetch_detail() {
    if (g_source.detail) return g_source.detail();
    int detail = 0;
    fm_error_detail(detail);
    return detail;
}
std::uint16_t fetch_location() {
    if (g_source.location) return g_source.location();
    std::uint16_t location = 0;
    fm_error_location(location);
    return location;
}
void fetch_aux() {
    // Fetched as the error path always did; not used.
    if (g_source.aux) {
        g_source.aux();
    } else {
        int aux = 0;
        fm_error_aux(aux);
    }
}

// 160 cells: rows 24 and 25.
constexpr int kBoxCells = 160;

// The field descriptors a data file's header declares (32 bytes each after the first 32, up to
// the 0x0D that ends them), counted past the 128 the engine takes; 0 when it cannot be read.
int declared_field_count(const std::string& path) {
    int handle = -1;
    if (platform::dos_open(path, platform::DosAccess::read, &handle) != 0) return 0;
    std::string header(32, '\0');
    std::size_t got = 0;
    int count = 0;
    if (platform::dos_read(handle, header.data(), header.size(), &got) == 0 && got == 32) {
        // Bytes 8 and 9 hold the header length, low byte first: 0x81 0x00 gives 129, which is the
        // first 32 bytes, three descriptors of 32 and the 0x0D. The loop below then counts at 32,
        // 64 and 96 and stops at 128. The casts keep bytes from 0x80 up from being sign-extended.
        const std::size_t length = static_cast<unsigned char>(header[8]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(header[9]))
                                       << 8;
        // A length below 32 is raised to 32, so the subtraction on the next line cannot wrap
        // round.
        header.resize(std::max<std::size_t>(length, 32));
        platform::dos_read(handle, header.data() + 32, header.size() - 32, &got);
        header.resize(32 + got);
        for (std::size_t at = 32; at + 32 <= header.size() && header[at] != '\r'; at += 32) {
            ++count;
        }
    }
    platform::dos_close(handle);
    return count;
}

// What is wrong with a file QXMAIN cannot use: too many fields is said as such, anything else
// is not a data file of this system.
std::string not_ours_message(int detail) {
    const SessionRecord& s = platform::session();
    const std::string name = s.database.name.str();
    if (detail == engine::kDetailTooManyFields) {
        // The path comes from the session's drive, folder and database name, so these must still
        // describe the refused file. A count that does not exceed kMaxFields, such as the 0 of an
        // unreadable file, is replaced by the words.
        const int fields =
            declared_field_count(s.data_drive.str() + s.data_dir.str() + name + ".DBF");
        return name + " has " + (fields > kMaxFields ? std::to_string(fields) : "more than 128") +
               " fields: QUILLBASE handles at most " + std::to_string(kMaxFields) + ".";
    }
    return name + " is not a QUILLBASE data file! ";
}

// Replaces whatever rows 24 and 25 held (the Database Directory's key legend).
void show_not_ours(int detail) {
    ui::beep();
    ui::clear_line(24);
    ui::clear_line(25);
    ui::message_line(not_ours_message(detail), ui::MessageKind::error);
    ui::locate(25, 1);
    ui::set_colour(ui::screen_highlight());
    ui::press_enter();
}

void show_choices(bool retry) {
    const ui::ScreenFields fields = ui::screen_fields();
    const ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    int column = 1;
    if (retry) {
        // The text fills 8 cells with its two blanks, so the exit choice starts at column 9 after
        // it and at column 1 without it.
        ui::scr_write_initial(fields, 25, column, normal.foreground, normal.background,
                              high.foreground, high.background, "Re-try  ");
        column += 8;
    }
    ui::scr_write_initial(fields, 25, column, normal.foreground, normal.background, high.foreground,
                          high.background, "Exit to Main Menu");
}

// Waits for R (when offered), E, Esc or Enter.  True for Re-try.
bool wait_for_choice(bool retry) {
    // R counts only while Re-try is offered; otherwise it is passed over like other unlisted keys,
    // and leaving is the one way on.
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

// Turns a status into what the caller does next. The not_ours and box verdicts put text on rows 24
// and 25 and wait for a key, no_key only beeps, and browse_end and out_of_range are silent.
CheckResult check_status(int status, bool browsing, bool replacing) {
    if (status == 0 || status == 8) return CheckResult::done;
    // Keys typed ahead are dropped before a box can open, so they cannot answer it unseen; this
    // also happens for the verdicts that show nothing.
    console::discard_pending_keys();
    const ProgramKind kind = program_kind();
    // Stays 0 when needs_detail does not ask for it, and that 0 is then what the classifier and
    // the box receive.
    int detail = 0;
    if (needs_detail(kind, status)) {
        detail = fetch_detail();
        fetch_aux();
    }
    switch (classify_status(kind, status, detail, browsing, replacing)) {
        case StatusVerdict::success:
            return CheckResult::done;
        case StatusVerdict::not_ours:
            show_not_ours(detail);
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
    // Only Re-try brings control back here; the other choice leaves through return_to_main_menu
    // inside error_box.
    return error_box(status, detail) ? CheckResult::retry : CheckResult::done;
}

bool error_box(int status) {
    return error_box(status, fetch_detail());
}

bool error_box(int status, int detail) {
    const ui::ScreenFields fields = ui::screen_fields();
    // Two bytes for each cell, 320 in all, taken before the fill wipes the rows.
    std::string saved(2 * kBoxCells, '\0');
    ui::scr_save(fields, 24, 1, saved);
    const ColourPair normal = ui::screen_normal();
    ui::scr_fill(fields, 24, 1, normal.foreground, normal.background, kBoxCells);
    const ErrorBoxText box = error_box_text(
        program_kind(), platform::session().tables.error_classes, fetch_location(), detail, status);
    const ColourPair error = ui::message_highlight();
    ui::scr_write(fields, 24, 1, error.foreground, error.background, box.message);
    // The second text shares row 24 from column 45 on and is drawn last, so it covers whatever
    // part of the message goes beyond 44 characters.
    if (!box.id_line.empty()) {
        ui::scr_write(fields, 24, 45, error.foreground, error.background, box.id_line);
    }
    show_choices(box.retry_offered);
    const bool retry = wait_for_choice(box.retry_offered);
    // The rows are put back before the choice is acted on, so a repeated call finds the screen as
    // it was.
    ui::scr_restore(fields, 24, 1, saved);
    if (retry) return true;
    if (program_kind() == ProgramKind::view) platform::session().handover_code = 0;
    framework::return_to_main_menu(program_kind() == ProgramKind::main
                                       ? framework::LoadingTitle::main_program
                                       : framework::LoadingTitle::module);
}

}  // namespace qb::db

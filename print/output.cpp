#include "print/output.h"

#include <cmath>
#include <cstdint>

#include "db/settings_save.h"
#include "expr/number_text.h"
#include "framework/error_report.h"
#include "framework/main_menu_return.h"
#include "platform/console/cp437.h"
#include "platform/devices.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "print/print_screens.h"
#include "print/printer_feed.h"
#include "print/screen_pager.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::printing {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
const std::string kEsc(1, 27);
const std::string kEnter(1, '\r');

// Channel 1: the pager for the screen, a DOS handle for a file or the printer.  Output to a
// handle is collected and written in large pieces.  For a print command the bytes of the current
// job are kept too: when the command fails, Re-try starts it again and sends the job from its
// start, so the printer receives everything once.
struct Channel {
    bool open = false;
    bool to_screen = false;
    int handle = -1;
    std::string pending;
    bool keep_job = false;
    std::string job;
};

OutputState g_output;
Channel g_channel;

bool is_device_error(int error) {
    return error == platform::kDosDeviceTimeout || error == platform::kDosDeviceFault ||
           error == platform::kErrorOutOfPaper || error == platform::kDosIoError ||
           error == platform::kDosDiskNotReady || error == platform::kDosMediaError;
}

// A printer target that takes text (--printer-text utf8) gets the UTF-8 of every code page 437
// character from 128 up and LF line ends; other control codes and plain ASCII pass as they are.
// (output_line adds CR LF in one piece, so a line end is never split between two writes.)
std::string for_printer(std::string_view bytes) {
    if (platform::platform_config().printer_utf8 == 0) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        auto code = static_cast<std::uint8_t>(c);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (code < 128) {
            text += c;
        } else {
            text += console::cp437_utf8(code);
        }
    }
    return text;
}

bool printer_is_command() {
    std::string_view target = platform::platform_config().printer_target.view();
    return !target.empty() && target.front() == '|';
}

// "Print device ERROR." on row 24 with Re-try / Exit to Main Menu.  True for Re-try.
bool ask_retry() {
    PromptRows rows;
    ui::set_colour(ui::message_highlight());
    ui::print_at(24, 1, "Print device ERROR.");
    ui::locate(25, 1);
    ui::key_legend("R", "e-try  ");
    ui::key_legend("E", "xit to Main Menu");
    std::string key;
    for (;;) {
        key = ui::read_key();
        if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
            key[0] = static_cast<char>(key[0] - 32);
        if (key == "R" || key == "E" || key == kEsc || key == kEnter) break;
        // The main-menu key leaves as Exit does, as it does at every other prompt.
        if (ui::is_main_menu_key(key)) break;
    }
    rows.restore();
    pager_seen();
    return key == "R";
}

int open_channel_device() {
    const std::string& device = g_output.device;
    if (g_output.destination == kPrinter) {
        return platform::dos_open(printer_dos_name(), platform::DosAccess::write,
                                  &g_channel.handle);
    }
    return platform::dos_create(device, &g_channel.handle);
}

// While the output is open the main-menu key at any prompt finishes it first (end codes, the
// rest of the buffered output), as Esc during printing does.
[[noreturn]] void finish_then_main_menu() {
    finish_output();
    framework::restart_main_menu();
}

void keep_main_menu_key_plain() {
    ui::set_main_menu_return(&framework::restart_main_menu);
}

// After Exit on the error prompt: drop the channel and go back to the main menu.
[[noreturn]] void abandon_output() {
    keep_main_menu_key_plain();
    if (g_channel.handle >= 0) platform::dos_close(g_channel.handle);
    g_channel = Channel{};
    platform::session().printing.output_target = kTargetNone;
    framework::return_to_main_menu();
}

// A failed print command is started again and given the job from its start.
void restart_job() {
    if (!g_channel.keep_job) return;
    if (g_channel.handle >= 0) platform::dos_close(g_channel.handle);
    g_channel.handle = -1;
    for (;;) {
        int error = open_channel_device();
        if (error == platform::kDosOk) error = platform::dos_write(g_channel.handle, g_channel.job);
        if (error == platform::kDosOk) return;
        if (g_channel.handle >= 0) platform::dos_close(g_channel.handle);
        g_channel.handle = -1;
        if (!is_device_error(error)) framework::report_error(error, 0);
        if (!ask_retry()) abandon_output();
    }
}

void write_with_retry(std::string_view given) {
    std::string converted;
    std::string_view bytes = given;
    if (g_output.destination == kPrinter && platform::platform_config().printer_utf8 != 0) {
        converted = for_printer(given);
        bytes = converted;
    }
    for (;;) {
        int error = platform::dos_write(g_channel.handle, bytes);
        if (error == platform::kDosOk) break;
        if (!is_device_error(error)) framework::report_error(error, 0);
        if (!ask_retry()) abandon_output();
        restart_job();
    }
    if (g_channel.keep_job) g_channel.job.append(bytes);
}

void flush_pending() {
    if (g_channel.pending.empty() || g_channel.to_screen || g_channel.handle < 0) return;
    std::string bytes;
    bytes.swap(g_channel.pending);
    write_with_retry(bytes);
}

void write_channel(std::string_view bytes) {
    if (!g_channel.open) return;
    if (g_channel.to_screen) {
        pager_write(bytes);
        return;
    }
    g_channel.pending.append(bytes);
    if (g_channel.pending.size() >= kFlushBytes) flush_pending();
}

// Closes channel 1; a print command that failed gets the error prompt (Re-try sends the job
// again).
void close_channel() {
    if (!g_channel.open) return;
    flush_pending();
    for (;;) {
        if (g_channel.to_screen || g_channel.handle < 0) break;
        int error = platform::dos_close(g_channel.handle);
        g_channel.handle = -1;
        if (error == platform::kDosOk) break;
        if (!g_channel.keep_job) {
            // A file that could not be closed may not hold all of the output: never silent.
            g_channel = Channel{};
            framework::report_error(error, 0);
        }
        if (!is_device_error(error)) framework::report_error(error, 0);
        if (!ask_retry()) abandon_output();
        restart_job();
    }
    g_channel = Channel{};
}

bool open_channel() {
    close_channel();
    g_channel = Channel{};
    if (g_output.destination == kScreen) {
        g_channel.to_screen = true;
        g_channel.open = true;
        pager_start();
        return true;
    }
    if (open_channel_device() != platform::kDosOk) {
        g_channel.handle = -1;
        return false;
    }
    g_channel.open = true;
    g_channel.keep_job = g_output.destination == kPrinter && printer_is_command();
    return true;
}

void wait_form_feed_delay() {
    const PrintingState& p = platform::session().printing;
    if (p.output_target == kTargetScreenOrPrinter && p.form_feed_delay > 0) {
        flush_pending();
        ui::timed_wait(p.form_feed_delay);
    }
}

void end_of_session_screen() {
    ui::titled_screen("E n d   o f   S e s s i o n");
    ui::locate(25, 1);
    ui::key_legend("F10", "Main Menu   ");
    ui::key_legend("F1", "Line Feed Printer   ");
    ui::key_legend("F2", "Form Feed Printer");
    const KeyTable& keys = platform::session().keys;
    for (;;) {
        std::string key = ui::read_key();
        if (ui::is_key(key, keys.f[1])) {
            printer_line_feed();
        } else if (ui::is_key(key, keys.f[2])) {
            printer_form_feed();
        } else if (ui::is_f10(key) || key == kEsc || ui::is_main_menu_key(key)) {
            return;
        }
    }
}

void program_disk_notice() {
    const SessionRecord& s = platform::session();
    if (s.fixed_disk_flag != 0 || g_output.drive != s.program_drive.view()) return;
    notice_screen("Make sure PROGRAM disk is in drive " + s.program_drive.str(), 8);
}

// Writes bytes to the printer device outside a run; false when that failed.
bool write_printer_once(std::string_view bytes) {
    int handle = -1;
    int error = platform::dos_open(printer_dos_name(), platform::DosAccess::write, &handle);
    if (error != platform::kDosOk) return false;
    error = platform::dos_write(handle, for_printer(bytes));
    int closed = platform::dos_close(handle);
    return error == platform::kDosOk && closed == platform::kDosOk;
}

}  // namespace

OutputState& output() {
    return g_output;
}

const char* printer_dos_name() {
    std::string_view device = platform::session().printing.printer_device.view();
    static std::string name;
    name.assign(device);
    if (platform::device_named(name) == platform::DeviceKind::printer) return name.c_str();
    return "PRN";
}

std::string code_characters(std::string_view codes) {
    std::string out;
    std::size_t i = 0;
    while (i < codes.size() && codes[i] == ' ') ++i;
    std::size_t end = codes.size();
    while (end > i && codes[end - 1] == ' ') --end;
    codes = codes.substr(i, end - i);
    std::size_t at = 0;
    while (at < codes.size()) {
        while (at < codes.size() && codes[at] == ' ') ++at;
        if (at >= codes.size()) break;
        std::size_t stop = codes.find(' ', at);
        if (stop == std::string_view::npos) stop = codes.find(',', at);
        if (stop == std::string_view::npos) stop = codes.size();
        std::string_view code = codes.substr(at, stop - at);
        // A blank ends the code only when it comes before any comma: "27,15 x" is "27,15".
        std::size_t comma = code.find(',');
        if (comma != std::string_view::npos) {
            code = code.substr(0, comma);
            stop = at + comma;
        }
        if (code.empty()) {  // two separators in a row: no code between them
            at = stop + 1;
            continue;
        }
        std::optional<double> value = expr::leading_number(code);
        double number = value ? std::floor(*value + 0.5) : 0;
        // A code outside 0..255 stands for no character; it is left out.
        if (number >= 0 && number <= 255) out += static_cast<char>(static_cast<int>(number));
        at = stop + 1;
    }
    return out;
}

void send_codes(std::string_view codes) {
    std::string characters = code_characters(codes);
    if (!characters.empty()) write_channel(characters);
}

bool open_output() {
    if (!open_channel()) {
        g_output.destination = kCancelled;
        return false;
    }
    const PrintingState& p = platform::session().printing;
    if (p.form_feed_kind == kFormFeedPadFirstSheet) sheet_pause();
    send_codes(p.init_string.view());
    if (g_output.compressed) send_codes(p.compressed_on.view());
    g_output.page_number = 1;
    g_output.page_line = 1;
    ui::set_main_menu_return(&finish_then_main_menu);
    return true;
}

void output_line(std::string_view text) {
    write_channel(text);
    write_channel("\r\n");
}

void output_text(std::string_view text) {
    write_channel(text);
}

void page_end_bytes(int page_line, std::string* bytes) {
    const PrintingState& p = platform::session().printing;
    bytes->clear();
    if (p.page_length == 0) return;
    if (p.form_feed_kind == kFormFeedCharacter) {
        *bytes = "\f";
    } else if (p.form_feed_kind == kFormFeedDriverString) {
        *bytes = code_characters(p.form_feed_string.view());
    } else {
        for (int line = page_line; line <= p.page_length; ++line) *bytes += "\r\n";
    }
}

void end_of_page() {
    const PrintingState& p = platform::session().printing;
    if (p.page_length == 0) {
        g_output.page_line = 1;
        return;
    }
    if (g_output.single_sheets) {
        sheet_pause();
    } else {
        std::string bytes;
        page_end_bytes(g_output.page_line, &bytes);
        write_channel(bytes);
        if (p.form_feed_kind == kFormFeedCharacter) wait_form_feed_delay();
    }
    ++g_output.page_number;
    g_output.page_line = 1;
}

void print_sent_output() {
    if (g_output.destination != kPrinter || !g_channel.open) return;
    close_channel();
    // The printer that went away between jobs: the device error, then the main menu.
    while (!open_channel()) {
        if (!ask_retry()) abandon_output();
    }
}

void cancel_output() {
    keep_main_menu_key_plain();
    close_channel();
    platform::session().printing.output_target = kTargetNone;
}

void sheet_pause() {
    print_sent_output();
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::locate(24, 1);
    ui::key_legend("Any Key", "Next Sheet");
    std::string key = ui::read_key();
    if (key == kEsc || ui::is_main_menu_key(key)) stop_printing();
    ui::set_colour(ui::screen_normal());
    ui::scr_fill(ui::screen_fields(), 24, 1, ui::screen_normal().foreground,
                 ui::screen_normal().background, 50);
    pager_seen();
}

void finish_output() {
    keep_main_menu_key_plain();
    PrintingState& p = platform::session().printing;
    if (p.output_target == kTargetNone) {
        close_channel();
        return;
    }
    if (g_output.compressed) send_codes(p.compressed_off.view());
    send_codes(p.reset_string.view());
    close_channel();
    if (g_output.destination == kPrinter) end_of_session_screen();
    program_disk_notice();
    p.output_target = kTargetNone;
}

void stop_printing() {
    finish_output();
    framework::return_to_main_menu();
}

void check_keyboard(bool* single_step, std::string_view step_label, bool beep_on_other_keys) {
    if (!*single_step) {
        if (!ui::key_waiting()) return;
        std::string key = ui::read_key();
        if (key == kEsc || ui::is_main_menu_key(key)) stop_printing();
        if (g_output.destination == kFile) return;
    }
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::key_legend("SPACE", step_label);
    ui::key_legend("RETURN", "Cancel single-step    ");
    ui::key_legend("Esc", "Abort");
    pager_seen();
    for (;;) {
        std::string key = ui::read_key();
        if (key == kEsc || ui::is_main_menu_key(key)) stop_printing();
        if (key == kEnter || ui::is_f10(key)) {
            *single_step = false;
            break;
        }
        if (key == " ") {
            *single_step = true;
            break;
        }
        if (beep_on_other_keys) ui::beep();
    }
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
}

void printer_line_feed() {
    if (!write_printer_once("\r\n")) ui::beep();
}

void printer_form_feed() {
    std::string bytes;
    page_end_bytes(g_output.page_line, &bytes);
    if (!write_printer_once(bytes)) ui::beep();
}

}  // namespace qb::printing

/*
 * Turns an error number into a message and ends the program's work with it: the files are closed,
 * the report is drawn, a key is awaited and the main menu is started. The message comes from a
 * fixed table, with an internal-error line for a number the table lacks. report_error can promise
 * not to return because restart_main_menu, its last call, does not.
 */
#include "framework/error_report.h"

#include <string_view>

#include "framework/handover.h"
#include "framework/main_menu_return.h"
#include "platform/dos_errors.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/screen.h"

namespace qb::framework {
namespace {

struct ErrorText {
    int code;
    std::string_view message;
};

// Searched from the top and the first match wins, so a second entry for the same code would have
// no effect. Different codes may share one message.
constexpr ErrorText kErrorTable[] = {
    {platform::kErrorOutOfMemory, "Memory Full"},
    {platform::kErrorOutOfStringSpace, "Memory Full"},
    {platform::kDosDeviceTimeout, "Disk/Printer Error"},
    {platform::kDosDeviceFault, "Disk/Printer Error"},
    {platform::kDosIoError, "Disk/Printer Error"},
    {platform::kDosDiskNotReady, "Disk/Printer Error"},
    {platform::kErrorOutOfPaper, "Out of Paper"},
    {platform::kDosDiskFull, "Disk Full"},
    {platform::kDosReadPastEnd, "Incompatible File"},
    {platform::kDosTooManyFiles, "Disk Directory Full"},
    {platform::kDosWriteProtected, "Disk write-protected"},
    {platform::kDosMediaError, "Disk media error"},
    {platform::kDosAccessError, "Path error "},
    {platform::kDosPathNotFound, "Path error "},
    {platform::kErrorNumericOverflow, "Number too big"},
    // Failures local handling usually takes first; named plainly when one reaches this report.
    {platform::kDosBadName, "Bad file name"},
    {platform::kDosFileNotFound, "File not found"},
    {platform::kDosFileExists, "File already exists"},
    {platform::kDosBadPosition, "Incompatible File"},
};

// A number as the system prints it: a blank in the sign position of a non-negative value.
std::string signed_number(int value) {
    // to_string supplies the minus itself, so 5 gives " 5" and -5 gives "-5", both two characters
    // wide.
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

bool is_path_error(int code) {
    return code == platform::kDosAccessError || code == platform::kDosPathNotFound;
}

}  // namespace

std::string error_message(int code, int line) {
    for (const ErrorText& entry : kErrorTable) {
        if (entry.code == code) return std::string(entry.message);
    }
    return "Internal Error: " + signed_number(code) + "   [in line: " + signed_number(line) + " ]";
}

void report_error(int code, int line) {
    // Comes before the drawing and the wait, so the files are already closed while the report
    // stands on the screen.
    close_program_files();
    ColourPair remembered = ui::current_colour();
    ColourPair colour = ui::message_highlight();
    ui::set_colour(colour);
    if (is_path_error(code)) platform::session().data_dir.clear();
    // 160 cells from column 1 of row 24 cover two rows of 80 columns, so the prompt's row 25 is
    // cleared along with the message row.
    ui::scr_fill(ui::screen_fields(), 24, 1, colour.foreground, colour.background, 160);
    ui::print_at(24, 1, error_message(code, line));
    ui::set_colour(remembered);
    ui::locate(25, 1);
    ui::press_enter();  // Enter and Esc both go on; the main-menu key goes straight on too
    restart_main_menu();
}

}  // namespace qb::framework

#include "report/session_printer.h"

#include <cstring>

#include "db/file_manager.h"
#include "db/record_buffer.h"
#include "db/status_check.h"
#include "platform/far_memory.h"
#include "platform/session.h"
#include "print/line_codes.h"
#include "print/output.h"
#include "print/print_screens.h"
#include "print/value_format.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::report {

namespace {

constexpr int kMemoFile = 0;
constexpr char kEndOfText = 26;
constexpr int kMemoTooLong = 12;  // the memo buffer holds the memo's start

}  // namespace

bool SessionPrinter::next_record(std::vector<std::string>* values, std::uint16_t* record_number) {
    if (db::next_in_range(range_) != 0) return false;
    // In place: a run reads tens of thousands of records.
    db::read_field_values(values);
    values->resize(static_cast<std::size_t>(list_.count()) + 1);
    *record_number = platform::session().database.current_record;
    return true;
}

void SessionPrinter::evaluate_calculated_fields(std::vector<std::string>* values) {
    if (!list_.calculated().empty()) {
        printing::evaluate_calculated_fields(list_, values, range_.deleted);
    }
}

// The memo as the file manager leaves it in the memo buffer: the text up to its end mark.
std::string SessionPrinter::memo_text(std::string_view block) {
    // A memo longer than the memo buffer prints as far as the buffer holds it; other failures
    // open the error box (Re-try, or Exit to the main menu).
    int status = 0;
    db::fm_read_memo(status, kMemoFile, block);
    while (status != 0 && status != kMemoTooLong &&
           db::check_status(status) == db::CheckResult::retry) {
        db::fm_read_memo(status, kMemoFile, block);
    }
    if (status != 0 && status != kMemoTooLong) return "";
    const std::uint16_t segment = platform::session().database.memo_segment;
    const std::uint8_t* bytes = platform::far_pointer(segment);
    if (bytes == nullptr) return "";
    const std::size_t size = platform::far_block_bytes(segment);
    std::size_t length = 0;
    while (length < size && bytes[length] != 0 && bytes[length] != kEndOfText) ++length;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::string SessionPrinter::format_value(std::string_view value, const FieldPlacement& placement,
                                         char type) {
    return printing::format_value(
        value, {type, placement.total_width, placement.decimals, placement.format});
}

std::string SessionPrinter::fill_line_codes(std::string_view line, std::string_view value_marks,
                                            int page_number, int width) {
    return printing::fill_line_codes(line, {page_number, width, to_screen_}, value_marks);
}

void SessionPrinter::output_text(std::string_view text) {
    printing::output_text(text);
}

void SessionPrinter::output_line(std::string_view text) {
    printing::output_line(text);
}

void SessionPrinter::end_of_page(int* page_line, int* page_number) {
    printing::OutputState& out = printing::output();
    out.page_line = *page_line;
    out.page_number = *page_number;
    printing::end_of_page();
    *page_line = out.page_line;
    *page_number = out.page_number;
}

// Esc and the main-menu key stop the printing there and then (the output is finished and the
// program returns to the main menu), so the run never sees a stop here.
bool SessionPrinter::keyboard_stops(bool* single_step) {
    printing::check_keyboard(single_step, "Single record  ", false);
    return false;
}

void SessionPrinter::show_progress() {
    ui::titled_screen("P r i n t i n g    R e p o r t");
    ui::print_at(6, 1, "Printing Record : ");
}

void SessionPrinter::show_record_number(std::uint16_t record_number) {
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 18, " " + std::to_string(record_number) + "    ");
}

void SessionPrinter::show_data_error() {
    ui::beep();
    ui::print("DATA ERROR");
    ui::press_enter();
}

void SessionPrinter::wait_at_end() {
    ui::set_colour(ui::screen_normal());
    ui::print_at(25, 20, std::string(61, ' '));
    ui::locate(25, 20);
    ui::press_enter();
    ui::clear_line(25);
}

}  // namespace qb::report

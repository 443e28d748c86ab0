/*
 * Turns the file manager's numbers into a verdict for the kind of program running, and into the
 * wording of the error box. needs_detail says whether the detail code matters, classify_status
 * gives the verdict, and error_box_text composes the text for a failure that is shown. These three
 * work from their arguments alone; the only shared state is the program kind.
 */
#include "db/status_check.h"

namespace qb::db {
namespace {

ProgramKind g_kind = ProgramKind::main;

bool detail_is_no_error(ProgramKind kind, int detail) {
    if (detail == 390 || detail == 1402 || detail == 1590) return true;
    return kind == ProgramKind::main && (detail == 4290 || detail == 4291);
}

// A number as BASIC prints it: a sign position (blank or "-") and a trailing blank.
std::string printed_number(int value) {
    // to_string supplies the minus sign itself, so only other numbers get the leading blank: 5
    // prints as " 5 ", -3 as "-3 ".
    return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

// Positions count from 1. One outside the text yields 0, so a short table entry reads as no items
// or no text.
unsigned char char_at(std::string_view text, std::size_t position) {
    return position >= 1 && position <= text.size() ? static_cast<unsigned char>(text[position - 1])
                                                    : 0;
}

// The class table entry's text for a class and item: its first ten characters (right-trimmed),
// and, for a listed item, the file kind in front and the item's own text after.
std::string class_message(std::string_view entry, int item, int file_kind) {
    std::string title(entry.substr(0, 10));
    while (!title.empty() && title.back() == ' ') title.pop_back();
    const int items = char_at(entry, 11);
    if (item < 1 || item > items) return title;
    // Pairs of start and length follow the item count at character 11: item 1 uses characters 13
    // and 14, item 2 uses 15 and 16.
    const std::size_t start = char_at(entry, static_cast<std::size_t>(2 * item + 11));
    const std::size_t length = char_at(entry, static_cast<std::size_t>(2 * item + 12));
    std::string text;
    if (start >= 1 && start <= entry.size()) text = std::string(entry.substr(start - 1, length));
    const char* prefix = file_kind == 1 ? "Data File: " : file_kind == 2 ? "Index File: " : "";
    return prefix + title + text;
}

}  // namespace

void set_program_kind(ProgramKind kind) {
    g_kind = kind;
}
ProgramKind program_kind() {
    return g_kind;
}

bool needs_detail(ProgramKind kind, int status) {
    if (status == 0 || status == 8) return false;
    return kind != ProgramKind::view;
}

StatusVerdict classify_status(ProgramKind kind, int status, int detail, bool browsing,
                              bool replacing) {
    if (status == 0 || status == 8) return StatusVerdict::success;
    switch (kind) {
        case ProgramKind::view:
            if (browsing && (status == 9 || status == 11)) return StatusVerdict::browse_end;
            if (status == 7 && !replacing) return StatusVerdict::no_key;
            if (status == 3) return StatusVerdict::out_of_range;
            return StatusVerdict::box;
        case ProgramKind::search_print:
            if (detail_is_no_error(kind, detail) || status == 9 || status == 11) {
                return StatusVerdict::success;
            }
            return StatusVerdict::box;
        case ProgramKind::main:
            // Tested before the harmless details: status 2 with detail 390 is not_ours here,
            // though search_print counts it as success.
            if (status == 2 || (detail >= 202 && detail <= 310)) return StatusVerdict::not_ours;
            if (detail_is_no_error(kind, detail)) return StatusVerdict::success;
            return StatusVerdict::box;
    }
    return StatusVerdict::box;
}

ErrorBoxText error_box_text(ProgramKind kind, const FixedString<120> (&classes)[6],
                            std::uint16_t location, int detail, int status) {
    // The location word packs three numbers: 0x0221 is class 1, item 2, file kind 2. That is an
    // index file, so only the main program offers Re-try.
    const int error_class = location & 0x0F;
    const int item = (location >> 4) & 0x0F;
    const int file_kind = location >> 8;
    ErrorBoxText box;
    box.retry_offered = error_class == 1 && (kind == ProgramKind::main || file_kind != 2);
    box.message = "Database";
    // An entry under 11 characters has no item count, so the general word "Database" stands.
    if (error_class >= 1 && error_class <= 5 && classes[error_class].length >= 11) {
        box.message = class_message(classes[error_class].view(), item, file_kind);
    }
    if (kind == ProgramKind::main) {
        box.message += " ERROR.";
        // The number after "Class:" is the detail code; the error class is the first of the three
        // after "ID:".
        box.id_line = "[Class:" + printed_number(detail) + "  Num:" + printed_number(status) +
                      "  ID:" + printed_number(error_class) + printed_number(item) +
                      printed_number(file_kind) + "]";
    }
    return box;
}

}  // namespace qb::db

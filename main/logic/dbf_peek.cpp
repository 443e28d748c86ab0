/*
 * Turns the opening bytes of a data file into the texts of one directory line, in two steps.
 * peek_dbf_header decodes the bytes into a DbfPeek, and detail_texts turns that into either a
 * warning or a count with a date. The kind set in the first step alone decides which of the two is
 * shown, so a bad file needs no separate error path.
 */
#include "main/logic/dbf_peek.h"

#include <cstdio>

namespace qb::qxmain {
namespace {

std::string two_digits(unsigned value) {
    // The remainder keeps the text at two characters for any byte: a month byte of 205 prints as
    // "05".
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

}  // namespace

DbfPeek peek_dbf_header(std::span<const std::uint8_t> head) {
    DbfPeek peek;
    // The default kind is unreadable, so a short span is reported without reading head[0].
    if (head.size() < kDbfPeekBytes) return peek;
    std::uint8_t version = head[0];
    if (version == 3 || version == 0x83) {
        peek.kind = DbfKind::ours;
    } else {
        peek.kind = version == 2 ? DbfKind::dbase2 : DbfKind::foreign;
    }
    peek.year = head[1];
    peek.month = head[2];
    peek.day = head[3];
    peek.record_count =
        static_cast<std::uint32_t>(head[4]) | static_cast<std::uint32_t>(head[5]) << 8 |
        static_cast<std::uint32_t>(head[6]) << 16 | static_cast<std::uint32_t>(head[7]) << 24;
    return peek;
}

DetailTexts detail_texts(const DbfPeek& peek) {
    switch (peek.kind) {
        case DbfKind::dbase2:
            return {true, "dBase II Database file!", ""};
        case DbfKind::foreign:
            return {true, "Not a QUILLBASE data file!", ""};
        case DbfKind::unreadable:
            return {true, "Cannot read this file!", ""};
        case DbfKind::ours:
            break;
    }
    // A 32-bit count has at most ten digits, so the padded text is exactly ten wide and fits with
    // its terminator.
    char count[16];
    std::snprintf(count, sizeof count, "%10u", static_cast<unsigned>(peek.record_count));
    // The year byte counts from 1900, but many writers store the year modulo 100: below 80 it
    // is read as 20yy, as the engine and other dBASE readers do.
    unsigned year = peek.year < 80 ? 2000u + peek.year : 1900u + peek.year;
    // Year byte 79 gives 2079, 80 gives 1980 and 126 gives 2026.
    std::string date =
        two_digits(peek.month) + "/" + two_digits(peek.day) + "/" + std::to_string(year);
    return {false, count, date};
}

}  // namespace qb::qxmain

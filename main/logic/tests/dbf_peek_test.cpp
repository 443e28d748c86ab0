/*
 * Builds eight-byte dBASE headers in memory and checks the texts that the detailed directory list
 * prints from them. Each case goes through peek_dbf_header and then detail_texts, so the parsing
 * and the wording are tested together.
 */
#include "main/logic/dbf_peek.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/byte_order.h"

namespace qb::qxmain {
namespace {

std::vector<std::uint8_t> header(std::uint8_t version, std::uint8_t year, std::uint8_t month,
                                 std::uint8_t day, std::uint32_t count) {
    // The four zeros keep offsets 4 to 7 free for the record count that put_u32 writes there.
    std::vector<std::uint8_t> head = {version, year, month, day, 0, 0, 0, 0};
    put_u32(head, 4, count);
    return head;
}

TEST(DbfPeek, DetailLinesByVersionAndDate) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> head;
        bool warning;
        const char* count;
        const char* date;
    };
    // The year byte is taken modulo 100, and results below 80 fall in the 2000s: 126 gives 26 and
    // so 2026, 79 gives 2079, 80 gives 1980. Counts are right-aligned in ten columns. A warning
    // takes the place of the count and leaves the date empty.
    const Case cases[] = {
        {"dBASE III", header(3, 87, 6, 9, 42), false, "        42", "06/09/1987"},
        {"with memo", header(0x83, 87, 12, 31, 40000), false, "     40000", "12/31/1987"},
        {"zero month and day", header(3, 90, 0, 0, 0), false, "         0", "00/00/1990"},
        {"after 1999", header(3, 126, 12, 22, 7), false, "         7", "12/22/2026"},
        {"year modulo 100", header(3, 26, 3, 4, 5), false, "         5", "03/04/2026"},
        {"year byte 79", header(3, 79, 1, 2, 1), false, "         1", "01/02/2079"},
        {"year byte 80", header(3, 80, 1, 2, 1), false, "         1", "01/02/1980"},
        {"32-bit count", header(3, 100, 1, 1, 4294967295u), false, "4294967295", "01/01/2000"},
        {"dBase II", header(2, 87, 1, 1, 5), true, "dBase II Database file!", ""},
        {"foreign", header(0x30, 87, 1, 1, 5), true, "Not a QUILLBASE data file!", ""},
        {"short file", {3, 87, 1}, true, "Cannot read this file!", ""},
    };
    for (const Case& c : cases) {
        DetailTexts texts = detail_texts(peek_dbf_header(c.head));
        EXPECT_EQ(texts.is_warning, c.warning) << c.what;
        EXPECT_EQ(texts.count, c.count) << c.what;
        EXPECT_EQ(texts.last_update, c.date) << c.what;
    }
}

}  // namespace
}  // namespace qb::qxmain

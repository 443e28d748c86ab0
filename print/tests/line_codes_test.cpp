#include "print/line_codes.h"

#include <gtest/gtest.h>

#include "print/output.h"
#include "print/tests/test_tables.h"

namespace qb::printing {
namespace {

const PrintClock kMarchFirst{"19900301", 12, 30};

std::string filled(std::string_view line, int page = 3, int width = 255, bool to_screen = false,
                   const PrintClock& clock = kMarchFirst, std::string_view value_marks = {},
                   const EffectCodes& codes = {"27 70", "27 69", "27,52", "27 45 1", "27 71"}) {
    std::string out = fill_line_codes(line, LineCodeContext{page, width, to_screen}, clock, codes,
                                      testing::english_tables(), value_marks);
    // Every filled line ends in 80 blanks; the cases compare what comes before them.
    EXPECT_GE(out.size(), 80u);
    EXPECT_EQ(out.substr(out.size() - 80), std::string(80, ' '));
    return out.substr(0, out.size() - 80);
}

TEST(LineCodes, DatePageAndTime) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"Date: !D end", "Date: 03/01/1990"},  // capital: the date overwrites what follows
        {"Date: !D        end", "Date: 03/01/1990end"},
        {"Date: !d end", "Date: 03/01/1990 end"},  // small: the rest of the line moves
        {"!D8", "March 1st, 1990"},
        {"!d3 x", "1 March 1990 x"},
        {"!Dx tail and more", "03/01/1990nd more"},  // a layout that is not a digit means layout 1
        {"Page!P    of", "Page 3    of"},
        {"Page !p of", "Page  3 of"},
        {"!P99 x", " 3   x"},  // the whole code word is blanked
        {"At !t1 now", "At 12:30 pm now"},
        {"At !t2 now", "At 12:30 now"},
        {"At !T      now", "At 12:30 pmnow"},
        {"!d !p", "03/01/1990  3"},
        {"no codes! here !x", "no codes! here !x"},
    };
    for (const Case& c : cases) EXPECT_EQ(filled(c.line), c.expected) << c.line;
}

TEST(LineCodes, TwelveHourClock) {
    struct Case {
        int hour, minute;
        const char* expected;
    } cases[] = {{0, 5, "00:05 am"},
                 {11, 59, "11:59 am"},
                 {12, 0, "12:00 pm"},
                 {13, 1, "01:01 pm"},
                 {23, 45, "11:45 pm"}};
    for (const Case& c : cases) {
        PrintClock clock{"19900301", c.hour, c.minute};
        EXPECT_EQ(filled("!t", 1, 255, false, clock), c.expected) << c.hour;
    }
}

TEST(LineCodes, WidthCutBeforePrinterCodes) {
    // The cut keeps 10 characters after the date is filled in; the bold string does not count.
    EXPECT_EQ(filled("!d and more text", 1, 10), "03/01/1990");
    EXPECT_EQ(filled("ab!bcdefghijklm", 1, 10),
              "ab\x1b"
              "Ecdefgh");
}

TEST(LineCodes, PrinterEffects) {
    struct Case {
        const char* line;
        const char* printer;
        const char* screen;
    } cases[] = {
        {"a!Nb",
         "a\x1b"
         "F  b",
         "a  b"},  // string before the blanks
        {"a!Bb",
         "a  \x1b"
         "Eb",
         "a  b"},  // string after the blanks
        {"a!bb!B",
         "a\x1b"
         "Eb  \x1b"
         "E",
         "ab  "},
        {"!Iit!i",
         "  \x1b"
         "4it\x1b"
         "4",
         "  it"},
        {"!u_", "\x1b-\x01_", "_"},
        {"x!O", "x\x1bG  ", "x  "},
        {"!o!n",
         "\x1bG\x1b"
         "F",
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filled(c.line), c.printer) << c.line;
        EXPECT_EQ(filled(c.line, 1, 255, true), c.screen) << c.line;
    }
}

TEST(LineCodes, FieldValuesStartNoCode) {
    // The marks under a line say which characters are a field value placed in it ("v"): a "!"
    // there prints as it is, while the layout's own codes around it still work.
    struct Case {
        const char* line;
        const char* marks;
        const char* expected;
    } cases[] = {
        {"Name: !NULL! end", "      vvvvvv    ", "Name: !NULL! end"},
        {"!NULL!", "",
         "\x1b"
         "F  ULL!"},  // the same text typed into the layout is a code
        {"!B!Dx!p", "  vvvvv",
         "  \x1b"
         "E!Dx!p"},
        {"Pg!P !B", "     vv", "Pg 3 !B"},
        {"!d !b!!", "   vv  ", "03/01/1990 !b!!"},  // marks move with the inserted date
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filled(c.line, 3, 255, false, kMarchFirst, c.marks), c.expected) << c.line;
    }
    // A driver string holding "!U" is sent as it stands, not read as a further code.
    EXPECT_EQ(filled("!B", 3, 255, false, kMarchFirst, "", {"", "33 85", "", "27 45 1", ""}),
              "  !U");
}

TEST(LineCodes, CodeCharacters) {
    EXPECT_EQ(code_characters("27 15"), "\x1b\x0f");
    EXPECT_EQ(code_characters("27,69"),
              "\x1b"
              "E");
    EXPECT_EQ(code_characters("  27  ,15 "), "\x1b\x0f");
    EXPECT_EQ(code_characters("27,40 115"), "\x1b(s");
    EXPECT_EQ(code_characters("65.6 66.4"), "BB");
    EXPECT_EQ(code_characters(""), "");
    EXPECT_EQ(code_characters("300 -1 x 65"), std::string("\0A", 2));  // out of range left out
}

}  // namespace
}  // namespace qb::printing

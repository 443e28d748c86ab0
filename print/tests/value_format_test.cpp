/*
 * Checks the value formatters against tables of input, format and exact expected text, padding
 * included. The tables run through expect_cases, which calls either the report or the label
 * formatter; a few direct calls cover what a table row cannot express. Word and month tables are
 * built in memory, so no session is needed.
 */
#include "print/value_format.h"

#include <gtest/gtest.h>

#include "print/tests/test_tables.h"

namespace qb::printing {
namespace {

// One row: the value, the four ValueSpec fields in their order, and the expected text.
struct Case {
    const char* value;
    char type;
    int width;
    int decimals;
    const char* format;
    const char* expected;
};

// A mismatch does not stop the loop, so the message names the value, type, width and format of the
// failing row. The label flag picks format_label_value instead of format_value.
void expect_cases(const std::vector<Case>& cases, const FormatTables& tables, bool label) {
    for (const Case& c : cases) {
        ValueSpec spec{c.type, c.width, c.decimals, c.format};
        std::string got =
            label ? format_label_value(c.value, spec, tables) : format_value(c.value, spec, tables);
        EXPECT_EQ(got, c.expected) << "value \"" << c.value << "\" type " << c.type << " width "
                                   << c.width << " format \"" << c.format << "\"";
    }
}

// The rows pin rounding, sign and width together. 2.675 must give 2.68 although the nearest double
// lies slightly below it, and -0.004 keeps its minus sign after rounding to zero. Width is tested
// after rounding: 99.999 becomes 100.00, six characters, and fills a width of 5 with asterisks.
// Text without a leading number, such as abc, counts as zero.
TEST(ValueFormat, Numbers) {
    expect_cases(
        {
            {"1234.567", 'N', 10, 2, ",", "  1,234.57"},
            {"1234.567", 'N', 10, 2, "", "   1234.57"},
            {"1234567.5", 'N', 12, 0, ",", "   1,234,568"},
            {"123456", 'N', 8, 0, ",", " 123,456"},
            {"-1234.5", 'N', 11, 2, "$", " $-1,234.50"},
            {"-0.004", 'N', 6, 2, "", " -0.00"},
            {"0.5", 'N', 5, 2, "", " 0.50"},
            {"2.675", 'N', 5, 2, "", " 2.68"},
            {"-2.5", 'N', 3, 0, "", " -3"},
            {"123456", 'N', 5, 0, "", "*****"},
            {"99.999", 'N', 5, 2, "", "*****"},  // rounds to 100.00
            {"0", 'N', 6, 2, "B", "      "},
            {"0.00", 'N', 6, 2, "b,", "      "},
            {"3", 'N', 6, 2, "B", "  3.00"},
            {"     ", 'N', 6, 2, "", "     "},  // blank values come back as they are
            {"", 'N', 6, 2, "", ""},
            {"abc", 'N', 5, 1, "", "  0.0"},
        },
        testing::english_tables(), false);
}

// The comma setting swaps both marks. DM1.234.567,0 is exactly 13 characters, so width 13 holds it
// and width 12 gives asterisks: the currency symbol and separators count towards the width.
TEST(ValueFormat, DecimalComma) {
    FormatTables tables = testing::english_tables();
    tables.decimal_comma = true;
    tables.currency_symbol = "DM";
    expect_cases({{"1234.567", 'N', 10, 2, ",", "  1.234,57"},
                  {"1234567", 'N', 13, 1, "$", "DM1.234.567,0"},
                  {"1234567", 'N', 12, 1, "$", "************"},
                  {"0.5", 'N', 4, 1, "", " 0,5"}},
                 tables, false);
}

// Amounts in words ignore the width, which is why long results pass with a width of 5. The last
// two rows sit on either side of the upper limit: twelve digits of whole units still read as
// words, one more gives the fixed asterisk text.
TEST(ValueFormat, AmountsInWords) {
    expect_cases(
        {
            {"1234.5", 'N', 20, 2, "X", "One thousand two hundred thirty four and 50/100"},
            {"1234.5", 'N', 20, 2, "X$", "One thousand two hundred thirty four and 50/100 Dollars"},
            {"0.07", 'N', 5, 2, "X", "Zero and 07/100"},
            {"-19", 'N', 5, 0, "X", "-Nineteen and 00/100"},
            {"1000005", 'N', 5, 0, "X", "One million five and 00/100"},
            {"2000000000", 'N', 5, 0, "X", "Two billion and 00/100"},
            {"110", 'N', 5, 0, "X", "One hundred ten and 00/100"},
            {"1.999", 'N', 5, 2, "X", "Two and 00/100"},
            {"999999999999.99", 'N', 5, 2, "X",
             "Nine hundred ninety nine billion nine hundred ninety nine million nine hundred "
             "ninety nine thousand nine hundred ninety nine and 99/100"},
            {"1000000000000", 'N', 5, 0, "X", " *****"},
        },
        testing::english_tables(), false);
}

// An empty format means layout 0, which prints like layout 1. Layout 8 needs 11, 12 and 13 as well
// as 1, 22, 23 and 31, because the teens take "th" whatever their last digit. Number 12 is outside
// the layouts and returns the input.
TEST(ValueFormat, DateLayouts) {
    FormatTables tables = testing::english_tables();
    expect_cases(
        {
            {"19900305", 'D', 10, 0, "", "03/05/1990"},
            {"19900305", 'D', 10, 0, "1", "03/05/1990"},
            {"19900305", 'D', 10, 0, "2", "05/03/1990"},
            {"19900305", 'D', 10, 0, "3", "5 March 1990"},
            {"19900305", 'D', 10, 0, "4", "March 5, 1990"},
            {"19900305", 'D', 10, 0, "5", "03/90"},
            {"19900305", 'D', 10, 0, "6", "03/05/90"},
            {"19900305", 'D', 10, 0, "7", "05/03/90"},
            {"19900305", 'D', 10, 0, "8", "March 5th, 1990"},
            {"19900301", 'D', 10, 0, "8", "March 1st, 1990"},
            {"19900322", 'D', 10, 0, "8", "March 22nd, 1990"},
            {"19900323", 'D', 10, 0, "8", "March 23rd, 1990"},
            {"19900311", 'D', 10, 0, "8", "March 11th, 1990"},
            {"19900312", 'D', 10, 0, "8", "March 12th, 1990"},
            {"19900313", 'D', 10, 0, "8", "March 13th, 1990"},
            {"19900331", 'D', 10, 0, "8", "March 31st, 1990"},
            {"19900305", 'D', 10, 0, "9", "05/Mar/1990"},
            {"19900305", 'D', 10, 0, "12", "19900305"},
            {"        ", 'D', 10, 0, "4", "        "},
        },
        tables, false);
    // Changed after the table has run, because its expected texts use the slash.
    tables.date_separator = '.';
    EXPECT_EQ(date_in_layout("19900305", 2, tables), "05.03.1990");
}

// W keeps capitals that are already there, while Z lowers the text first. An unknown code such as
// Q changes no letters, and type L takes the same path as C.
TEST(ValueFormat, TextCodes) {
    expect_cases(
        {
            {"mary o'neil-smith", 'C', 20, 0, "C", "MARY O'NEIL-SMITH   "},
            {"mary o'neil-smith", 'C', 20, 0, "f", "Mary o'neil-smith   "},
            {"mary o'neil-smith 3rd", 'C', 22, 0, "W", "Mary O'neil-Smith 3rd "},
            {"MARY Smith", 'C', 10, 0, "L", "mary smith"},
            {"mARY sMITH", 'C', 10, 0, "X", "Mary smith"},
            {"mARY sMITH", 'C', 10, 0, "Z", "Mary Smith"},
            {"Mary Smith", 'C', 4, 0, "", "Mary"},
            {"Mary", 'C', 6, 0, "Q", "Mary  "},
            {"T", 'L', 3, 0, "", "T  "},
        },
        testing::english_tables(), false);
    // The explicit length keeps the zero byte in the string. The text must end there before
    // padding; otherwise c would still appear within the width of 4.
    std::string with_zero("ab\0cd", 5);
    EXPECT_EQ(format_value(with_zero, ValueSpec{'C', 4, 0, ""}, testing::english_tables()), "ab  ");
}

// Unlike the report formatter, an empty number prints as zero here, and a trailing blank in "X "
// is enough to lose the words picture.
TEST(ValueFormat, LabelVariant) {
    expect_cases(
        {
            {"1234.5", 'N', 10, 2, ",", "  1,234.50"},
            {"1234.5", 'N', 10, 2, ",B", "   1234.50"},  // only the exact picture counts
            {"0", 'N', 6, 2, "B", "  0.00"},             // no blank-when-zero on labels
            {"12", 'N', 6, 0, "X", "Twelve and 00/100"},
            {"12", 'N', 6, 0, "X ", "    12"},
            {"", 'N', 4, 1, "", " 0.0"},
            {"19900305", 'D', 10, 0, "4", "March 5, 1990"},
            {"smith", 'C', 6, 0, "F", "Smith "},
        },
        testing::english_tables(), true);
}

// The asterisk wins even when the hyphen comes first.
TEST(ValueFormat, FillCharacter) {
    EXPECT_EQ(fill_character("-*"), '*');
    EXPECT_EQ(fill_character("-,"), '-');
    EXPECT_EQ(fill_character(","), ' ');
}

}  // namespace
}  // namespace qb::printing

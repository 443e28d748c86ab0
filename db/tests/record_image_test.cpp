/*
 * Checks how typed values become the fixed-width text of a data record, and how that text is cut
 * back into values. Number and date conversion are tested on their own first, then as parts of
 * whole records laid out by sample_database. Value lists count from 1 like the field table: slot 0
 * holds the placeholder !NULL! and adds nothing to the image.
 */
#include "db/record_image.h"

#include <gtest/gtest.h>

namespace qb::db {
namespace {

// The width counts the sign and the decimal point: -1234 just fills five characters, while -12345
// needs six and becomes five asterisks. Rounding comes before that check, so 25e-1 is 2.5 and is
// stored as 3.
TEST(PackNumber, RoundsHalfAwayFromZeroAndFlagsOverflow) {
    struct Case {
        const char* value;
        int width, decimals;
        const char* stored;
    };
    const Case cases[] = {
        {"123.456", 5, 2, "*****"},
        {"-2.125", 5, 2, "-2.13"},
        {"7", 5, 2, " 7.00"},
        {"2.125", 5, 2, " 2.13"},
        {"1.005", 6, 2, "  1.01"},  // decimal text, not the nearest binary double
        {"-0.004", 5, 2, " 0.00"},  // rounds to zero: no minus sign
        {"0.5", 3, 0, "  1"},
        {"-0.5", 3, 0, " -1"},
        {"99.995", 5, 2, "*****"},  // rounds up to 100.00
        {"99.994", 5, 2, "99.99"},
        {"12345", 5, 0, "12345"},
        {"123456", 5, 0, "*****"},
        {"-1234", 5, 0, "-1234"},
        {"-12345", 5, 0, "*****"},
        {"1.5E2", 6, 1, " 150.0"},
        {"25e-1", 4, 0, "   3"},
        {"  +42abc", 4, 0, "  42"},  // reading stops at the first other character
        {"abc", 4, 1, " 0.0"},
        {".07", 4, 1, " 0.1"},
        {"007.20", 6, 2, "  7.20"},
        {"1E9999", 10, 0, "**********"},
        {"1E-9999", 4, 1, " 0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack_number(c.value, c.width, c.decimals), c.stored)
            << c.value << " in " << c.width << "," << c.decimals;
    }
}

// The order is month, day, year. A year below 100 counts from 1900, so 87 gives 1987 and 3 gives
// 1903; a zero month or day becomes 1. Six digits without separators are split in pairs, and an
// all-blank date is accepted as blank.
TEST(DateToStored, ConvertsTheDisplayForm) {
    struct Case {
        const char* display;
        DateError error;
        const char* stored;
    };
    const Case cases[] = {
        {"1/2/3", DateError::none, "19030102"},
        {"12/31/1987", DateError::none, "19871231"},
        {"12-25-87", DateError::none, "19871225"},
        {" 0 1 / 0 2 / 1 9 9 9", DateError::none, "19990102"},  // blanks removed first
        {"0/0/2001", DateError::none, "20010101"},
        {"3/4", DateError::none, "19860304"},  // year 0 = current year
        {"010287", DateError::none, "19870102"},
        {"2/29/1988", DateError::none, "19880229"},
        {"        ", DateError::none, "        "},
        {"13/1/1987", DateError::month, ""},
        {"1/32/1987", DateError::day, ""},
        {"2/30/1987", DateError::day, ""},
        {"2/29/1987", DateError::day, ""},
    };
    for (const Case& c : cases) {
        // Declared afresh for each case, so that a refused date is compared with an empty string
        // and not with the previous result.
        std::string stored;
        EXPECT_EQ(date_to_stored(c.display, 1986, &stored), c.error) << c.display;
        EXPECT_EQ(stored, c.stored) << c.display;
    }
}

// Blank or too short stored text gives an empty display string instead of a partial date.
TEST(StoredToDisplay, UsesTheSeparator) {
    EXPECT_EQ(stored_to_display("19871231", '/'), "12/31/1987");
    EXPECT_EQ(stored_to_display("19030102", '-'), "01-02-1903");
    EXPECT_EQ(stored_to_display("        ", '/'), "");
    EXPECT_EQ(stored_to_display("1987", '/'), "");
}

// One field of each type. The widths 6 + 5 + 8 + 1 + 10 add up to the record length of 30, so keep
// the two in step when changing a field.
DatabaseState sample_database() {
    DatabaseState db{};
    const FieldDef fields[] = {
        {{}, 'C', 6, 0}, {{}, 'N', 5, 2}, {{}, 'D', 8, 0}, {{}, 'L', 1, 0}, {{}, 'M', 10, 0}};
    const char* names[] = {"NAME", "AMOUNT", "SINCE", "PAID", "NOTES"};
    for (int i = 0; i < 5; ++i) {
        db.fields[i + 1] = fields[i];
        db.fields[i + 1].name = names[i];
    }
    db.field_count = 5;
    db.record_length = 30;
    return db;
}

TEST(PackRecord, ConcatenatesStoredFields) {
    const DatabaseState db = sample_database();
    // The name is cut to six characters, the amount is rounded to fill its five, and the year 3
    // becomes 1903 although the current year passed in is 1987.
    const std::string values[] = {"!NULL!", "Smithers   ", "-2.125", "1/2/3", "T", ""};
    std::string image;
    ASSERT_TRUE(pack_record(db, values, 1987, &image).ok());
    EXPECT_EQ(image, "Smithe-2.1319030102T          ");

    // The explicit length 5 keeps the characters after the NUL in the string. Packing stops at
    // that NUL, and an empty number is stored as blanks, not as 0.00.
    const std::string with_nul[] = {"!NULL!", std::string("ab\0cd", 5), "", "", "", ""};
    ASSERT_TRUE(pack_record(db, with_nul, 1987, &image).ok());
    EXPECT_EQ(image, "ab                            ");
}

// A letter outside T, F, Y and N is stored as a question mark, but a blank or empty value stays
// blank.
TEST(PackRecord, LogicalValuesAreStoredInUpperCase) {
    const FieldDef paid{{}, 'L', 1, 0};
    const std::pair<const char*, const char*> cases[] = {
        {"t", "T"}, {"f", "F"}, {"y", "Y"}, {"n", "N"}, {"T", "T"},
        {"N", "N"}, {"x", "?"}, {"?", "?"}, {"", " "},  {" ", " "},
    };
    for (const auto& [typed, stored] : cases) {
        std::string out;
        ASSERT_EQ(pack_field(paid, typed, 1987, &out), DateError::none);
        EXPECT_EQ(out, stored) << typed;
    }
}

// The name and amount before the bad date are valid, yet none of their text reaches the image. The
// field number counts from 1.
TEST(PackRecord, RefusedDateNamesTheFieldAndKeepsTheImage) {
    const DatabaseState db = sample_database();
    const std::string values[] = {"!NULL!", "A", "1", "13/1/1987", "F", ""};
    std::string image = "unchanged";
    const PackResult result = pack_record(db, values, 1987, &image);
    EXPECT_EQ(result.error, DateError::month);
    EXPECT_EQ(result.field, 3);
    EXPECT_EQ(image, "unchanged");
}

TEST(SplitRecord, TakesEachFieldsWidth) {
    const DatabaseState db = sample_database();
    // The cuts fall after characters 6, 11, 19 and 20. Values come back as stored: the amount
    // keeps its leading blank and the date is not reformatted.
    auto values = split_record("Smithe 7.0019871231F0000000012", db);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0], "!NULL!");
    EXPECT_EQ(values[1], "Smithe");
    EXPECT_EQ(values[2], " 7.00");
    EXPECT_EQ(values[3], "19871231");
    EXPECT_EQ(values[4], "F");
    EXPECT_EQ(values[5], "0000000012");
    // A short image (damaged field table) pads with blanks instead of reading past the end.
    values = split_record("Smi", db);
    EXPECT_EQ(values[1], "Smi   ");
    EXPECT_EQ(values[5], std::string(10, ' '));
}

}  // namespace
}  // namespace qb::db

/*
 * Checks the short texts of the status display: clock, date, mode names, record counts and index
 * rows.
 */
#include "main/logic/status_texts.h"

#include <gtest/gtest.h>

namespace qb::qxmain {
namespace {

TEST(StatusTexts, ClockIsTwelveHour) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Hours 0 and 12 both show as 12. Minutes are padded to two digits, the hour is not: 13 and 5
    // give "1:05 pm".
    const Case cases[] = {{0, 15, "12:15 am"},  {12, 30, "12:30 pm"}, {13, 5, "1:05 pm"},
                          {11, 59, "11:59 am"}, {23, 0, "11:00 pm"},  {9, 7, "9:07 am"}};
    for (const Case& c : cases) EXPECT_EQ(clock_text(c.hour, c.minute), c.text) << c.hour;
}

TEST(StatusTexts, DateUsesTheSessionSeparator) {
    platform::DateTime when{1987, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(date_text(when, "/"), "03/04/1987");
    EXPECT_EQ(date_text(when, "-"), "03-04-1987");
}

TEST(StatusTexts, ModesAndCounts) {
    EXPECT_EQ(view_mode_name(1), "All");
    EXPECT_EQ(view_mode_name(2), "Not Deleted");
    EXPECT_EQ(view_mode_name(3), "Deleted");
    // Mode numbers outside 1 to 3 fall back to "All".
    EXPECT_EQ(view_mode_name(0), "All");
    EXPECT_EQ(view_mode_name(7), "All");
    EXPECT_EQ(calc_mode_name(0), "Manual");
    EXPECT_EQ(calc_mode_name(-1), "Auto");
    EXPECT_EQ(enabled_name(0), "Disabled");
    EXPECT_EQ(enabled_name(1), "Enabled");
    // Counts above 32767 must not turn negative.
    EXPECT_EQ(record_count_text(40000), "40000");
    EXPECT_EQ(record_count_text(65535), "65535");
    EXPECT_EQ(record_count_text(0), "0");
}

TEST(StatusTexts, IndexRows) {
    EXPECT_EQ(index_type_letter(0), 'A');
    EXPECT_EQ(index_type_letter(1), 'U');
    EXPECT_EQ(index_type_letter(2), 'A');
    EXPECT_EQ(index_type_letter(3), 'E');
    // The two low bits choose the letter: 9 leaves 1, hence U.
    EXPECT_EQ(index_type_letter(8 | 1), 'U');
    EXPECT_EQ(index_row_label("ZIP", 0), "ZIP      {A }: ");
    // Bit 4 puts character 155 after the letter: 7 is 4 plus 3, and the 3 gives E. Names are
    // padded to nine columns.
    EXPECT_EQ(index_row_label("NAMES", 4 | 3), std::string("NAMES    {E") + char(155) + "}: ");
}

TEST(StatusTexts, PrimaryIndexNameKeepsTwentyCharacters) {
    // Trailing blanks are dropped and longer expressions cut at twenty characters.
    EXPECT_EQ(primary_index_name("UPPER(LAST)+UPPER(FIRST)+ZIP    "), "UPPER(LAST)+UPPER(FI");
    EXPECT_EQ(primary_index_name("ZIP   "), "ZIP");
    EXPECT_EQ(primary_index_name(""), "");
}

}  // namespace
}  // namespace qb::qxmain

/*
 * Tests the conversions between stored field bytes and the texts used outside, and the choice of
 * fields for columns that come without types. The first two tests take single values through
 * outside_text and stored_value, where the Fit result tells what was lost. The others feed whole
 * columns to ColumnTypes and check the names and the record length that result.
 */
#include "transfer/field_values.h"

#include <gtest/gtest.h>

#include <string>

namespace qb::transfer {
namespace {

// The name is the same for every field, since these tests depend only on type, width and decimals.
engine::DbfField field(char type, int width, int decimals = 0) {
    engine::DbfField f;
    f.name = "F";
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

TEST(FieldValues, OutsideTextsReadBackToTheSameStoredForm) {
    struct Case {
        engine::DbfField field;
        std::string stored;
        std::string outside;
    };
    for (const Case& c :
         {Case{field('C', 6), "ab c  ", "ab c"}, Case{field('C', 3), "   ", ""},
          Case{field('N', 7, 2), "  -1.50", "-1.50"}, Case{field('N', 4), "    ", ""},
          Case{field('D', 8), "20240229", "2024-02-29"}, Case{field('D', 8), "        ", ""},
          Case{field('L', 1), "T", "T"}, Case{field('L', 1), "N", "F"},
          Case{field('L', 1), "?", ""}}) {
        EXPECT_EQ(outside_text(c.field, c.stored), c.outside) << c.stored;
        std::string stored;
        EXPECT_EQ(stored_value(c.field, c.outside, 0, &stored), Fit::fits) << c.outside;
        // A stored N comes out as "F" and goes back as F, and ? comes out empty, so these two
        // cannot return to their own letter. Only the Fit is checked for them.
        if (c.stored != "N" && c.stored != "?") {
            EXPECT_EQ(stored, c.stored) << c.outside;
        }
    }
}

TEST(FieldValues, ValuesThatDoNotFitAreNamedAndNeverAWrongFigure) {
    struct Case {
        engine::DbfField field;
        std::string text;
        Fit fit;
        std::string stored;
    };
    for (const Case& c : {
             // A shortened value keeps what fits: "12.34" with one decimal becomes " 12.3",
             // right-aligned in five places. A number too wide for its field, or a text that is no
             // number or date, leaves the field blank rather than storing part of it. 2023 is no
             // leap year, so its 29 February is refused.
             Case{field('C', 3), "abcd", Fit::cut, "abc"},
             Case{field('N', 5, 1), "12.34", Fit::rounded, " 12.3"},
             Case{field('N', 3), "12345", Fit::too_wide, "   "},
             Case{field('N', 4), "12a", Fit::not_number, "    "},
             Case{field('N', 6, 1), "1e2", Fit::fits, " 100.0"},
             Case{field('D', 8), "2023-02-29", Fit::not_date, "        "},
             Case{field('D', 8), "12/31/1999", Fit::fits, "19991231"},
             Case{field('D', 8), "19991231", Fit::fits, "19991231"},
             Case{field('L', 1), "maybe", Fit::not_logical, " "},
             Case{field('L', 1), "yes", Fit::fits, "Y"},
             Case{field('L', 1), "0", Fit::fits, "F"},
         }) {
        std::string stored;
        EXPECT_EQ(stored_value(c.field, c.text, 0, &stored), c.fit) << c.text;
        EXPECT_EQ(stored, c.stored) << c.text;
    }
    std::string memo;
    // The limit of 4 applies to the memo text, not to the field's width of 10, which is the size
    // of the reference.
    EXPECT_EQ(stored_value(field('M', 10), "abcdef", 4, &memo), Fit::cut);
    EXPECT_EQ(memo, "abcd");
}

TEST(FieldValues, ColumnsBecomeFieldsThatGiveTheirValuesBack) {
    struct Case {
        std::vector<std::string> values;
        char type;
        int width;
        int decimals;
    };
    // Empty values do not stop a column from being numeric or a date. The width is that of the
    // longest text: "10.50" gives 5 with 2 decimals, "-3" gives 2 with the sign counted. One
    // impossible date makes the whole column text, and 300 characters go to a memo.
    for (const Case& c : {Case{{"12", "-3", ""}, 'N', 2, 0}, Case{{"1.25", "10.50"}, 'N', 5, 2},
                          Case{{"1.5", "2.25"}, 'C', 4, 0},  // decimals differ: text
                          Case{{"007", "8"}, 'C', 3, 0},     // a leading zero: text
                          Case{{"2024-01-31", ""}, 'D', 8, 0}, Case{{"2024-02-30"}, 'C', 10, 0},
                          Case{{"", ""}, 'C', 1, 0}, Case{{std::string(300, 'x')}, 'M', 10, 0}}) {
        ColumnTypes types(1);
        for (const std::string& v : c.values) types.add(0, v);
        const engine::DbfField f = types.field(0);
        EXPECT_EQ(f.type, c.type) << c.values[0];
        EXPECT_EQ(f.width, c.width) << c.values[0];
        EXPECT_EQ(f.decimals, c.decimals) << c.values[0];
    }
    // Names are upper-cased, other characters become underscores, and the result is cut to ten. A
    // repeated name gives up its last character for a number, so the second FIRST_NAME becomes
    // FIRST_NAM2 and stays within ten.
    EXPECT_EQ(field_names_for({"first name", "First-Name", "2nd", "", "a very long column name",
                               "a very long column other"}),
              (std::vector<std::string>{"FIRST_NAME", "FIRST_NAM2", "F2ND", "F", "A_VERY_LON",
                                        "A_VERY_LO2"}));
}

TEST(FieldValues, TooLongARecordMovesTheWidestTextsToMemos) {
    std::vector<engine::DbfField> fields(20, field('C', 250));
    ASSERT_TRUE(fit_record_length(&fields));
    // The length starts at 1 for the deletion flag byte in front of the fields.
    std::size_t length = 1, memos = 0;
    for (const auto& f : fields) {
        length += f.width;
        memos += f.type == 'M';
    }
    EXPECT_LE(length, 4000u);
    // Twenty fields of 250 and the flag make 5001 bytes, and each move to a 10-byte memo reference
    // saves 240. Four moves leave 4041, still over 4000; the fifth gives 3801.
    EXPECT_EQ(memos, 5u);
    // These records would be only 130 bytes long, so it is the number of fields that is refused
    // here, not the length.
    std::vector<engine::DbfField> many(129, field('C', 1));
    EXPECT_FALSE(fit_record_length(&many));
}

}  // namespace
}  // namespace qb::transfer

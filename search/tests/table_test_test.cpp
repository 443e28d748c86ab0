// The table test: every operator on every field type and class, sounds-like worked by hand, word
// edges, memo texts with soft breaks, and AND/OR strictly left to right.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "search/table_test.h"

namespace qb::search {
namespace {

FieldDef field(const char* name, char type, int width, int decimals = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

// NAME C20, CITY C10, AMOUNT N8.2, COUNT N3, SINCE D, PAID D, ACTIVE L, NOTES M.
const std::vector<FieldDef>& fields() {
    static const std::vector<FieldDef> list = {
        field("NAME", 'C', 20),  field("CITY", 'C', 10),  field("AMOUNT", 'N', 8, 2),
        field("COUNT", 'N', 3),  field("SINCE", 'D', 8),  field("PAID", 'D', 8),
        field("ACTIVE", 'L', 1), field("NOTES", 'M', 10),
    };
    return list;
}

class Record : public TestedRecord {
  public:
    std::vector<std::string> texts = {"John Smithson", "Boston",   "   12.50", "  7",
                                      "19900115",      "        ", "T",        "         1"};
    std::map<int, std::string> memos = {{8, "Called about the inv\x8d\noice.\x1a old text"}};
    std::string_view field_text(int number) const override {
        return texts[static_cast<std::size_t>(number - 1)];
    }
    std::string memo_text(int number) const override {
        auto it = memos.find(number);
        return it == memos.end() ? std::string() : it->second;
    }
};

bool one_row(int field_number, int op, const std::string& value, const Record& record = Record()) {
    SearchCriteria criteria;
    criteria.rows[0].field = field_number;
    criteria.rows[0].op = op;
    criteria.rows[0].value = value;
    criteria.rows_in_use = 1;
    return TableTest(criteria, fields(), 2026).met(record);
}

TEST(TableTest, EveryOperatorOnEveryFieldType) {
    struct Case {
        int field;
        int op;
        const char* value;
        bool met;
    } cases[] = {
        // Character: upper-cased, trailing blanks gone, byte-string order with prefixes smaller.
        {1, kEqual, "JOHN SMITHSON", true},
        {1, kEqual, "JOHN", false},
        {1, kGreater, "JOHN", true},  // the value is a prefix: smaller
        {1, kLess, "JOHN T", true},
        {1, kGreaterEqual, "JOHN SMITHSON", true},
        {1, kLessEqual, "JOHN A", false},
        {1, kNotEqual, "JOHN", true},
        {1, kAnyOccurrence, "SMITH", true},
        {1, kLeadingOccurrence, "SMITH", true},
        {1, kWordOccurrence, "SMITH", false},
        {1, kFirstOccurrence, "SMITH", false},
        {1, kWordOccurrence, "SMITHSON", true},
        {1, kLeadingOccurrence, "MITH", false},
        {1, kWordOccurrence, "JOHN", true},     // the first word
        {1, kLeadingOccurrence, "SON", false},  // inside a word
        {1, kWordOccurrence, "JOHN SMITHSON", true},
        {1, kFirstOccurrence, "JOHN S", true},
        {1, kSoundsLike, "JAHN", true},  // J250 for the first four of both
        {1, kSoundsLike, "JON", false},  // J200 (JOH) against J250
        {2, kEqual, "BOSTON   ", true},  // trailing blanks of the value do not count
        // Numeric: by value for 1 to 6, as text for the others.
        {3, kEqual, "12.5", true},
        {3, kGreater, "9", true},  // 12.5 > 9 by value, not as text
        {3, kLess, "100", true},
        {3, kGreaterEqual, "12.50", true},
        {3, kLessEqual, "12.49", false},
        {3, kNotEqual, "12.5", false},
        {3, kAnyOccurrence, "2.5", true},
        {3, kLeadingOccurrence, "12", true},
        {3, kFirstOccurrence, "12", false},  // the stored text starts with blanks
        {4, kEqual, "7", true},
        // Date: day numbers for 1 to 6 (the value read like CTOD), YYYYMMDD text for the others.
        {5, kEqual, "01/15/1990", true},
        {5, kEqual, "1/15/90", true},
        {5, kGreater, "01/01/90", true},
        {5, kLess, "01/01/90", false},
        {5, kNotEqual, "01/16/90", true},
        {5, kFirstOccurrence, "1990", true},
        {5, kAnyOccurrence, "0115", true},
        {5, kEqual, "13/01/90", false},  // no date: meets nothing
        {5, kNotEqual, "13/01/90", false},
        {6, kEqual, "", true},  // a blank date equals the blank value
        {6, kLess, "01/01/1900", true},
        // Logical: the stored character.
        {7, kEqual, "T", true},
        {7, kNotEqual, "T", false},
        // Memo: any operator searches the memo text.
        {8, kEqual, "INVOICE", true},
        {8, kSoundsLike, "called", false},  // values arrive upper-cased from the screen
        {8, kAnyOccurrence, "CALLED ABOUT", true},
        {8, kAnyOccurrence, "OLD TEXT", false},  // past the end mark
    };
    for (const Case& c : cases) {
        EXPECT_EQ(one_row(c.field, c.op, c.value), c.met)
            << "field " << c.field << " op " << c.op << " value '" << c.value << "'";
    }
}

TEST(TableTest, ClassRowsTestEveryFieldOfTheClass) {
    struct Case {
        int field;
        int op;
        const char* value;
        bool met;
    } cases[] = {
        {kAnyCharacter, kEqual, "BOSTON", true},  // the second character field
        {kAnyCharacter, kAnyOccurrence, "XYZ", false},
        {kAnyNumeric, kEqual, "7", true},
        {kAnyNumeric, kGreater, "20", false},
        {kAnyDate, kGreater, "01/01/90", true},  // SINCE after 1 January 1990
        {kAnyDate, kGreater, "01/01/91", false},
        {kAnyDate, kEqual, "", true},  // PAID is blank
        {kAnyLogical, kEqual, "F", false},
        {kAnyMemo, kAnyOccurrence, "INVOICE", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(one_row(c.field, c.op, c.value), c.met) << c.field << " " << c.value;
    }
}

TEST(TableTest, MemoReferencesAndBreaks) {
    Record record;
    record.memos[8] = "A\xad\x01\x02SMI\x8d\nTH";
    EXPECT_TRUE(one_row(8, kEqual, "ASMITH", record));
    EXPECT_EQ(searchable_memo("ab\xad\x01\x02"
                              "c\x8d\nd\x1a"
                              "e"),
              "ABCD");
    record.texts[7] = "          ";  // no memo: never met, whatever the memo file holds
    EXPECT_FALSE(one_row(8, kAnyOccurrence, "", record));
}

TEST(TableTest, SoundsLikeCodesWorkedByHand) {
    struct Case {
        const char* text;
        std::size_t n;
        const char* code;
    } cases[] = {
        {"SMITH", 5, "S253"},    // S2 M5 I0 T3 H0: the first digit stays, zeros go
        {"SMYTHE", 5, "S253"},   // S2 M5 Y0 T3 H0
        {"SCHMIDT", 7, "S225"},  // S2 C2 H0 M5 I0 D3 T3: D3 repeats T3 and goes
        {"LEE", 3, "L400"},
        {"AEIOU", 5, "A001"},  // only zeros after the first digit, so 0, 0, 0 -> 001
        {"X", 1, "X000"},
        {"12", 2, "1001"},              // no letters: no digits
        {"JOHN SMITHSON", 10, "J252"},  // JOHN SMITH: 2 0 0 5 2 5 0 3 0
    };
    for (const Case& c : cases) EXPECT_EQ(sounds_like_code(c.text, c.n), c.code) << c.text;
    EXPECT_TRUE(sounds_like("SMITH", "SMYTHE"));
    EXPECT_TRUE(sounds_like("SMITHSONIAN", "SMIT"));  // a beginning of the text always meets
    EXPECT_FALSE(sounds_like("SMITH", "JONES"));
    EXPECT_FALSE(sounds_like("", ""));
}

TEST(TableTest, RowsCombineStrictlyLeftToRight) {
    // A = NAME *A SMITH (true), B = CITY = PARIS (false), C = COUNT = 7 (true).
    struct Case {
        std::vector<bool> rows;       // which of A (true), B (false) to use: true = A, false = B
        std::vector<int> connectors;  // of each row but the last
        bool met;
    } cases[] = {
        {{true, false, true}, {kConnectorAnd, kConnectorOr}, true},    // (T AND F) OR T
        {{false, true, false}, {kConnectorOr, kConnectorAnd}, false},  // (F OR T) AND F
        {{true, false}, {kConnectorAnd}, false},
        {{false, true}, {kConnectorOr}, true},
        {{true, true, false}, {kConnectorAnd, kConnectorAnd}, false},
    };
    for (const Case& c : cases) {
        SearchCriteria criteria;
        criteria.rows_in_use = static_cast<int>(c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            ConditionRow& row = criteria.rows[i];
            row.field = c.rows[i] ? 1 : 2;
            row.op = c.rows[i] ? kAnyOccurrence : kEqual;
            row.value = c.rows[i] ? "SMITH" : "PARIS";
            if (i < c.connectors.size()) row.connector = c.connectors[i];
        }
        EXPECT_EQ(TableTest(criteria, fields(), 2026).met(Record()), c.met);
    }
}

TEST(TableTest, DropsTrailingUnusedRows) {
    SearchCriteria criteria;
    criteria.rows_in_use = 3;
    criteria.rows[0].field = 1;
    criteria.rows[0].field_name = "NAME";
    criteria.rows[2].field = 2;  // no name: unusable
    EXPECT_TRUE(drop_unused_rows(&criteria));
    EXPECT_EQ(criteria.rows_in_use, 1);
    criteria.rows[0].op_text.clear();
    EXPECT_FALSE(drop_unused_rows(&criteria));
}

}  // namespace
}  // namespace qb::search

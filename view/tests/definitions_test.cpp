// The definition files QXVIEW reads: field rules and input forms, over the hand-written fixtures
// of the demo database (fixtures/README.md) and damaged copies of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "view/field_rules.h"
#include "view/input_form.h"

namespace qb::view {
namespace {

// Reads rule and form files against the field table that customer() builds, then damages copies of
// their text to see that nothing of a broken file is kept. Other tests call the single checks
// directly: case conversion, masks, types, ranges, blanks and choices. The last one lays out
// default forms from field tables of its own. Field numbers tie it all together: they start at 1
// and index the table, the rules and the form positions alike. fixture() opens its file in binary
// mode because the damage patterns contain CR LF; a file it cannot open comes back as empty text.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QB_VIEW_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Raises the count before using it, so the first field gets number 1 and slot 0 stays unused. The
// width is kept in one byte, so 255 is the largest that survives the cast.
void add_field(DatabaseState& d, const char* name, char type, int width, int decimals = 0) {
    FieldDef& f = d.fields[++d.field_count];
    f.name = name;
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
}

// The order is part of the tests: they use the numbers directly, such as 2 for LASTNAME, 7 for
// STATE, 10 for SINCE and 13 for NOTES. A field inserted in the middle shifts every number after
// it.
DatabaseState customer() {
    DatabaseState d;
    add_field(d, "CUSTNO", 'N', 5);
    add_field(d, "LASTNAME", 'C', 15);
    add_field(d, "FIRSTNAME", 'C', 12);
    add_field(d, "COMPANY", 'C', 28);
    add_field(d, "ADDRESS", 'C', 25);
    add_field(d, "CITY", 'C', 15);
    add_field(d, "STATE", 'C', 2);
    add_field(d, "ZIP", 'C', 10);
    add_field(d, "PHONE", 'C', 14);
    add_field(d, "SINCE", 'D', 8);
    add_field(d, "BALANCE", 'N', 10, 2);
    add_field(d, "ACTIVE", 'L', 1);
    add_field(d, "NOTES", 'M', 10);
    return d;
}

TEST(FieldRulesFile, TheFixtureGivesEachFieldItsRule) {
    const std::string text = fixture("CUSTOMER.RUL");
    ASSERT_FALSE(text.empty());
    RulesReading reading = read_rules(text, customer());
    ASSERT_FALSE(reading.damaged);
    const std::vector<FieldRule>& r = reading.rules.rules;
    // Thirteen fields and the unused slot 0.
    ASSERT_EQ(r.size(), 14u);
    EXPECT_EQ(r[2].case_code, kCaseLowerWordCapitals);
    EXPECT_TRUE(r[2].required);
    EXPECT_EQ(r[2].help, "Family name, e.g. van der Berg");
    EXPECT_EQ(r[7].mask, "AA");
    EXPECT_EQ(r[7].choices.handling, 3);
    EXPECT_EQ(r[7].choices.widest, 2);
    // The first column of an entry is the STATE value itself; fields[0] ties the next column to
    // CITY, as in NY with Albany.
    EXPECT_EQ(r[7].choices.fields[0], 6);  // CITY
    EXPECT_EQ(r[7].choices.fields[1], 0);
    ASSERT_EQ(r[7].choices.entries.size(), 3u);
    EXPECT_EQ(r[7].choices.entries[1], (std::vector<std::string>{"NY", "Albany"}));
    EXPECT_TRUE(r[7].choices.offered());
    EXPECT_TRUE(r[11].range_checked());
    EXPECT_EQ(r[11].maximum, 10000);
    // Limits of a date field are held as Julian day numbers. The two lie 14244 days apart: 39
    // years of 365 days plus 10 leap days, less one.
    EXPECT_EQ(r[10].minimum, 2447162);  // 01/01/1988
    EXPECT_EQ(r[10].maximum, 2461406);  // 12/31/2026
    EXPECT_TRUE(r[9].mask_override);
    EXPECT_EQ(r[9].input_template, "(___)|___-____");
    EXPECT_EQ(r[12].default_value, "T");
    // Fields the file does not name keep the empty rule.
    EXPECT_EQ(r[1].case_code, 0);
    EXPECT_FALSE(r[1].required);
    EXPECT_FALSE(r[4].choices.offered());
}

// Damage is all or nothing: rules already read before the break are dropped as well.
TEST(FieldRulesFile, ACutOrDamagedFileKeepsNoRule) {
    const std::string text = fixture("CUSTOMER.RUL");
    // Cut after every line but the last: the file breaks off inside a record or a choice list.
    for (std::size_t end = text.find('\n'); end + 1 < text.size(); end = text.find('\n', end + 1)) {
        RulesReading reading = read_rules(text.substr(0, end + 1), customer());
        EXPECT_TRUE(reading.damaged) << "cut after byte " << end;
        // LASTNAME is required in the whole file, so a true here would mean that part of a cut
        // file had been kept.
        EXPECT_FALSE(reading.rules.rules[2].required);
    }
    struct Case {
        std::string from, to;
    } damages[] = {
        {"0,6,0,0,1,0,0", "0,9,0,0,1,0,0"},  // case code beyond 6
        {"0,6,0,0,1,0,0", "0,six,0,0,1,0,0"},
        {"6\r\n", "60000\r\n"},  // more records than the file holds
        {"3,2,3", "3,2"},        // the choice list loses an item
    };
    for (const Case& c : damages) {
        std::string damaged = text;
        // Only the first match is replaced. If the fixture no longer holds the pattern, find gives
        // npos and replace throws, so an outdated case cannot pass unnoticed.
        damaged.replace(damaged.find(c.from), c.from.size(), c.to);
        EXPECT_TRUE(read_rules(damaged, customer()).damaged) << c.to;
    }
}

// Records are matched to fields by name, and a name the database lacks is skipped rather than
// taken as damage.
TEST(FieldRulesFile, ARuleForAnUnknownFieldChangesNothing) {
    std::string text = fixture("CUSTOMER.RUL");
    text.replace(text.find("LASTNAME"), 8, "SURNAME");
    RulesReading reading = read_rules(text, customer());
    ASSERT_FALSE(reading.damaged);
    EXPECT_FALSE(reading.rules.rules[2].required);
    EXPECT_EQ(reading.rules.rules[7].mask, "AA");  // the records after it still count
}

// Codes 2 and 3 raise the first letter of the text or of each word and leave the rest alone; 5 and
// 6 also lower the rest. A hyphen starts a new word but an apostrophe does not, hence O'neil-Ray.
TEST(FieldRules, CaseConversions) {
    struct Case {
        int code;
        const char* in;
        const char* out;
    } cases[] = {
        {0, "mcDONALD smith", "mcDONALD smith"}, {1, "mcDONALD smith", "MCDONALD SMITH"},
        {2, "mcDONALD smith", "McDONALD smith"}, {3, "mcDONALD smith", "McDONALD Smith"},
        {4, "mcDONALD smith", "mcdonald smith"}, {5, "mcDONALD smith", "Mcdonald smith"},
        {6, "mcDONALD smith", "Mcdonald Smith"}, {6, "o'neil-ray", "O'neil-Ray"},
    };
    for (const Case& c : cases) EXPECT_EQ(convert_case(c.code, c.in), c.out) << c.code;
}

// A wants a capital, a takes either case, and N takes letters and digits. Under 9 a sign may lead
// the number but not stand inside it, so -12.5 passes and 1-2 fails; a second decimal point fails
// too.
TEST(FieldRules, Masks) {
    struct Case {
        const char* value;
        const char* mask;
        bool accepted;
    } cases[] = {
        {"NY", "AA", true},
        {"Ny", "AA", false},
        {"Ny", "aa", true},
        {"N1", "aa", false},
        {"A1b2", "NNNN", true},
        {"-12.5", "99999", true},
        {"1-2", "999", false},
        {"1.2.3", "99999", false},
        {"+5", "N9", true},
        {"(555) 123-4567", "(999) 999-9999", true},
        {"(555) 12x-4567", "(999) 999-9999", false},
        {"ABCDEF", "AA", true},  // compared until either runs out
        {"x", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mask_accepts(c.value, c.mask), c.accepted) << c.value << " / " << c.mask;
    }
}

// The value -2.125 is exact in binary and so a true tie: it must round away from zero to -2.13,
// where rounding half to even would give -2.12. Hexadecimal such as 0x10 is refused although
// strtod would read it. The short year 3 becomes 1903, even with 2026 passed in.
TEST(FieldRules, TypeChecksOnLeavingAField) {
    FieldDef logical, number, date, memo;
    logical.type = 'L';
    logical.width = 1;
    number.type = 'N';
    number.width = 10;
    number.decimals = 2;
    date.type = 'D';
    date.width = 8;
    memo.type = 'M';
    memo.width = 10;
    struct Case {
        const FieldDef* field;
        const char* value;
        bool accepted;
        const char* shown;
    } cases[] = {
        {&logical, " ", true, ""},
        {&logical, "y", true, "y"},
        {&logical, "X", false, ""},
        {&number, "12.5", true, "     12.50"},
        {&number, "-2.125", true, "     -2.13"},
        {&number, "12x", false, ""},
        {&number, "abc", false, ""},
        {&number, "0x10", false, ""},
        {&date, "1/2/3", true, "01/02/1903"},
        {&date, "13/01/2000", false, ""},
        {&date, "02/30/1999", false, ""},
        {&memo, "anything", true, "anything"},
    };
    for (const Case& c : cases) {
        std::string shown;
        const bool accepted = type_accepts(*c.field, c.value, 2026, '/', &shown);
        EXPECT_EQ(accepted, c.accepted) << c.value;
        // The shown text is compared only for accepted values; in the refused rows the empty
        // string is just a filler.
        if (accepted && c.accepted) {
            EXPECT_EQ(shown, c.shown) << c.value;
        }
    }
}

TEST(FieldRules, RangesRequiredAndChoices) {
    DatabaseState d = customer();
    RulesReading reading = read_rules(fixture("CUSTOMER.RUL"), d);
    const FieldRule& since = reading.rules.rules[10];
    // Dates compare as day numbers: the last day of 1987 is below the first of 1988.
    EXPECT_LT(range_value(d.fields[10], "12/31/1987", 2026), since.minimum);
    EXPECT_EQ(range_value(d.fields[10], "01/01/1988", 2026), since.minimum);
    // The message turns the limits back into the field's own form: dates for SINCE, plain numbers
    // without decimals for BALANCE.
    EXPECT_EQ(range_message(d.fields[10], since),
              " value is out of range : MIN = 01/01/1988 : MAX = 12/31/2026");
    EXPECT_EQ(range_message(d.fields[11], reading.rules.rules[11]),
              " value is out of range : MIN = 0 : MAX = 10000");
    const FieldRule& phone = reading.rules.rules[9];
    EXPECT_TRUE(counts_as_blank("", phone));
    // The stored template has a bar where this value has a space, and the value must still count
    // as blank.
    EXPECT_TRUE(counts_as_blank("(___) ___-____", phone));
    EXPECT_TRUE(counts_as_blank("(   )    -", phone));  // the literals the editor filled in
    EXPECT_FALSE(counts_as_blank("(5", phone));
    const ChoiceList& states = reading.rules.rules[7].choices;
    EXPECT_TRUE(among_choices("NY", states));
    // Choices are compared with case, so ny does not match NY.
    EXPECT_FALSE(among_choices("ny", states));
    EXPECT_FALSE(among_choices("WA", states));
}

TEST(InputFormFile, TheFixtureGivesThreePagesAndItsPositions) {
    const std::string text = fixture("CUSTOMER.IFA");
    ASSERT_FALSE(text.empty());
    FormReading reading = read_form(text, customer());
    ASSERT_FALSE(reading.damaged);
    const InputForm& form = reading.form;
    ASSERT_EQ(form.pages.size(), 3u);
    ASSERT_EQ(form.calculated.size(), 1u);
    EXPECT_EQ(form.calculated[0].definition.name.str(), "TAXED");
    EXPECT_EQ(form.calculated[0].definition.type, 'N');
    EXPECT_EQ(form.calculated[0].definition.decimals, 2);
    EXPECT_EQ(form.calculated[0].code.size(), 15u);
    ASSERT_EQ(form.positions.size(), 9u);
    EXPECT_EQ(form.positions[0].field, 2);
    EXPECT_EQ(form.positions[3].field, 6);   // CITY where the form says
    EXPECT_EQ(form.positions[4].field, 7);   // numbered ADDRESS, named STATE: rebound by name
    EXPECT_EQ(form.positions[5].field, 0);   // FAX is gone
    // Calculated fields are numbered on from the data fields: 13 + 1 = 14.
    EXPECT_EQ(form.positions[8].field, 14);  // the calculated field
    EXPECT_EQ(form.positions[8].page, 3);
    EXPECT_EQ(form.positions[8].row, 5);
    EXPECT_EQ(form.positions[8].column, 14);
    // Pages and rows are indexed from 0 here, while positions count them from 1: this is row 3 of
    // page 2.
    EXPECT_EQ(row_column(form.pages[1][2]), 1);
    EXPECT_EQ(row_text(form.pages[1][2]), "City");
}

// A form that breaks off is replaced as a whole by the default one, which has a position for each
// of the 13 fields and no calculated field.
TEST(InputFormFile, ACutOrDamagedFormGivesTheDefault) {
    const std::string text = fixture("CUSTOMER.IFA");
    const std::size_t pages_end = text.find("7,1,0,7,0,15,0");
    ASSERT_NE(pages_end, std::string::npos);
    // Stops short of the cut just before the trailer, because that text is a whole form and is
    // checked after the loop.
    for (std::size_t end = text.find('\n'); end + 1 < pages_end; end = text.find('\n', end + 1)) {
        FormReading reading = read_form(text.substr(0, end + 1), customer());
        EXPECT_TRUE(reading.damaged) << "cut after byte " << end;
        EXPECT_EQ(reading.form.positions.size(), 13u);
        EXPECT_TRUE(reading.form.calculated.empty());
    }
    // The designer's trailer is read past: a file that ends before it is still whole.
    EXPECT_FALSE(read_form(text.substr(0, pages_end), customer()).damaged);
    struct Case {
        std::string from, to;
    } damages[] = {
        {"\r\n3\r\n!", "\r\n8\r\n!"},                    // eight pages
        {"3,5,14,14,12,12,0,0", "4,5,14,14,12,12,0,0"},  // a position on a page the form lacks
        {"12,78,2", "12,88,2"},                          // calculated field of type X
        {"\r\n9\r\n", "\r\n200\r\n"},                    // more positions than allowed
    };
    // The second pattern is positions[8] above: page 3, row 5, column 14, field 14. Page 4 does
    // not exist in a form of three pages.
    for (const Case& c : damages) {
        std::string damaged = text;
        damaged.replace(damaged.find(c.from), c.from.size(), c.to);
        EXPECT_TRUE(read_form(damaged, customer()).damaged) << c.to;
    }
}

TEST(InputFormFile, TheDefaultFormRunsOntoANewPageWhenFull) {
    DatabaseState d;
    // Each field of 20 takes one row and a page holds 22, so field 22 ends page 1 and fields 23 to
    // 30 go to page 2.
    for (int i = 1; i <= 30; ++i) add_field(d, ("F" + std::to_string(i)).c_str(), 'C', 20);
    InputForm form = default_form(d);
    ASSERT_EQ(form.pages.size(), 2u);
    ASSERT_EQ(form.positions.size(), 30u);
    EXPECT_EQ(form.positions[21].page, 1);
    EXPECT_EQ(form.positions[21].row, 22);
    EXPECT_EQ(form.positions[22].page, 2);
    EXPECT_EQ(form.positions[22].row, 1);
    EXPECT_EQ(form.pages[0][0], "!   1 F1                :");
    EXPECT_EQ(form.pages[1][0].substr(0, 6), "!  23 ");
    EXPECT_EQ(form.positions[0].column, kDefaultValueColumn);
    // Wide values run on across the right edge and take the rows they need.
    DatabaseState wide;
    add_field(wide, "LONG", 'C', 200);
    add_field(wide, "DAY", 'D', 8);
    InputForm two = default_form(wide);
    EXPECT_EQ(two.positions[1].row, 4);  // 25 + 200 cells take three rows
    // A date is stored in 8 characters but shown in 10, with its two separators.
    EXPECT_EQ(two.positions[1].display_width, 10);
}

}  // namespace
}  // namespace qb::view

/*
 * Runs formulas through the fixture and compares the error code, value, type and decimal places of
 * each result with fixed expectations. Most tests loop over a table of formula and outcome; the
 * date, INVERT and RAND tests also change the fixture's field values, its options or the random
 * seed between runs. The formulas see the fixture's one record, with fields such as born, amount
 * and the blank date empty. The last two tests need no fixture: they tie the help lines to the
 * function name list and check how a chosen line is inserted into a formula.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/formula_errors.h"
#include "expr/function_table.h"
#include "expr/functions.h"
#include "expr/help_list.h"
#include "formula_fixture.h"

namespace qb::expr::testing {
namespace {

using Functions = FormulaFixture;

// A logical result also has a text, so a comparison can stand in this table with "Y" as its
// expected value.
struct TextCase {
    std::string formula;
    std::string text;
};

// The decimals are the places a result carries for display, checked apart from the value:
// VAL('12.5') would be 12.5 with 0 places.
struct NumberCase {
    std::string formula;
    double value;
    int decimals;
};

// Lengths and positions out of range mostly bend instead of failing. SPACE(300) stops at 254
// characters, SUBSTR may start just past the end, and CHR(300) gives byte 0, not 44, the low byte
// of 300. STUFF('ABC',9,2,'xy') starts beyond the text, so it inserts before the last character
// and deletes nothing. WORD takes a run of blanks as one separator, counts a leading blank as part
// of the first word, and splits at '!' but not at the '/', '.', ',', ':' or '-' tried here.
TEST_F(Functions, TextResults) {
    // STR rounds first, half away from zero, and then keeps the rightmost characters that fit the
    // width. So STR(99.5,2) becomes 100 and shows "00", and STR(-1234,4) loses its sign. The width
    // defaults to 10, a fraction has no zero before its point, and a result rounded to zero has no
    // minus sign. ZBLANK looks at the value itself: 0.004 is shown, but ROUND(0.004,2) is zero and
    // gives an empty text.
    const std::vector<TextCase> cases = {
        {"LOWER('AbC1')", "abc1"},
        {"UPPER('aBc1')", "ABC1"},
        {"SPACE(3)+'|'", "   |"},
        {"SPACE(-2)+'|'", "|"},
        {"LEN(SPACE(300))=254", "Y"},
        {"TRIM('ab  ')+'|'", "ab|"},
        {"RTRIM('ab'+CHR(9)+' ')+'|'", "ab|"},
        {"LTRIM('  ab ')+'|'", "ab |"},
        {"CHR(65)", "A"},
        {"CHR(300)=CHR(0)", "Y"},
        {"SUBSTR('ABC',2)", "BC"},
        {"SUBSTR('ABC',4)", ""},
        {"SUBSTR('ABCDE',2,3)", "BCD"},
        {"SUBSTR('ABCDE',4,9)", "DE"},
        {"SUBSTR('ABC',1,0)", ""},
        {"LEFT('ABC',2)", "AB"},
        {"LEFT('ABC',0)", ""},
        {"LEFT('ABC',9)", "ABC"},
        {"RIGHT('ABC',2)", "BC"},
        {"RIGHT('ABC',-1)", ""},
        {"RIGHT('ABC',9)", "ABC"},
        {"REPLICATE('ab',3)", "ababab"},
        {"REPLICATE('ab',0)", ""},
        {"STUFF('ABCDEF',2,3,'xy')", "AxyEF"},
        {"STUFF('ABCDEF',2,0,'xy')", "AxyBCDEF"},
        {"STUFF('ABC',9,2,'xy')", "ABxyC"},
        {"STUFF('',3,2,'xy')", "xy"},
        {"STUFF('ABC',2,9,'')", "A"},
        {"WORD('one two  three',1)", "one"},
        {"WORD('one two  three',3)", "three"},
        {"WORD('one two',3)", ""},
        {"WORD(' lead word',1)", " lead"},
        {"WORD(' lead word',2)", "word"},
        {"WORD('12/25/88 a.b,c:d-e',1)", "12/25/88"},
        {"WORD('12/25/88 a.b,c:d-e',2)", "a.b,c:d-e"},
        {"WORD('x!y',2)", "y"},
        {"W_UPPER('john smith-jones')", "John Smith-Jones"},
        {"W_UPPER(\"o'brien mcDONALD\")", "O'brien McDONALD"},
        {"W_UPPER('3rd street')", "3rd Street"},
        {"F_UPPER('abc def')", "Abc def"},
        {"F_UPPER('1bc')", "1bc"},
        {"STR(3.14159,8,2)", "    3.14"},
        {"STR(0.5,6,2)", "   .50"},
        {"STR(-0.25,6,2)", "  -.25"},
        {"STR(42)", "        42"},
        {"STR(2.5)", "         3"},
        {"STR(-2.5)", "        -3"},
        {"STR(-0.3)", "         0"},
        {"STR(12345,3)", "345"},  // too wide: the rightmost characters
        {"STR(-1234,4)", "1234"},
        {"STR(-12345,5)", "12345"},
        {"STR(99.99,4,1)", "00.0"},
        {"STR(7,3,2)", ".00"},
        {"STR(123456789012)", "3456789012"},
        {"STR(3.14159,3,2)", ".14"},
        {"STR(99.5,2)", "00"},
        {"STR(99.4,2)", "99"},
        {"STR(-9,2)", "-9"},
        {"STR(5,0)", ""},
        {"STR(7,3,0)", "  7"},
        {"STR(7,6,2)", "  7.00"},
        {"STR(1234567.891,12,2)", "  1234567.89"},
        {"ZBLANK(0)", ""},
        {"ZBLANK(0.004)", ".004"},
        {"ZBLANK(ROUND(0.004,2))", ""},
        {"ZBLANK(ROUND(-0.001,2))", ""},
        {"ZBLANK(1.5)", "1.5"},
        {"ZBLANK(amount)", "123.45"},
        {"ZBLANK(ROUND(2.5,2))", "2.50"},
        {"FIELD(1)", "NAME"},
        {"FIELD(8)", "COUNT"},
        {"TIME()", "13:05:09"},
        {"DBF()", "CUSTOMER"},
        {"CDATE(born)", "19760704"},
        {"CDATE(empty)", "        "},
        {"DTOC(born)", "07/04/1976"},
        {"DTOC(CTOD('7/4/76'))", "07/04/1976"},
        {"DTOC(empty)", "  /  /    "},
        {"CMONTH(born)", "July"},
        {"CMONTH(empty)", ""},
        {"CDOW(born)", "Sunday"},
        {"CDOW(CTOD('01/01/2000'))", "Saturday"},
        {"CDOW(empty)", ""},
    };
    for (const TextCase& c : cases) {
        EvalResult r = run(c.formula);
        EXPECT_EQ(r.error, 0) << c.formula;
        EXPECT_EQ(r.text, c.text) << c.formula;
    }
}

// ROUND(1.005,2) must give 1.01 although the nearest double to 1.005 lies slightly below it, so
// plain scaling and rounding is not enough. MOD takes the sign of its first operand, INT cuts
// toward zero, and EXP, LOG and SQRT carry 4 places. DOW counts from 1 for Sunday, with 0 for a
// blank date.
TEST_F(Functions, NumberResults) {
    const std::vector<NumberCase> cases = {
        {"ASC('A')", 65, 0},
        {"ASC('')", 0, 0},
        {"ASC(CHR(200))", 200, 0},
        {"AT('c','abcabc')", 3, 0},
        {"AT('x','abc')", 0, 0},
        {"LEN('ab  ')", 4, 0},
        {"VAL('  12.5xyz')", 12.5, 0},
        {"VAL('-3')", -3, 0},
        {"VAL('1E3')", 1000, 0},
        {"VAL('abc')", 0, 0},
        {"VAL('')", 0, 0},
        {"EXP(0)", 1, 4},
        {"INT(-2.7)", -2, 0},
        {"INT(2.7)", 2, 0},
        {"LOG(1)", 0, 4},
        {"SQRT(16)", 4, 4},
        {"ROUND(-2.5,0)", -3, 0},
        {"ROUND(2.344,2)", 2.34, 2},
        {"ROUND(2.345,2)", 2.35, 2},
        {"ROUND(1.005,2)", 1.01, 2},
        {"ROUND(-0.3,0)", 0, 0},
        {"ROUND(1234.5678,1)", 1234.6, 1},
        {"ABS(-amount)", 123.45, 2},
        {"MOD(7,3)", 1, 0},
        {"MOD(-7,3)", -1, 0},
        {"MOD(7.5,2)", 1.5, 0},
        {"MAX(1,2.5)", 2.5, 0},
        {"MIN(1,2.5)", 1, 0},
        {"DAY(born)", 4, 0},
        {"MONTH(born)", 7, 0},
        {"YEAR(born)", 1976, 0},
        {"DAY(empty)+MONTH(empty)+YEAR(empty)", 0, 0},
        {"DOW(CTOD('01/01/2000'))", 7, 0},
        {"DOW(CTOD('03/01/2001'))", 5, 0},
        {"DOW(born)", 1, 0},
        {"DOW(empty)", 0, 0},
        {"LEN(REPLICATE('AB',127))", 254, 0},
        {"LEN(STR(1,254,0))", 254, 0},
    };
    for (const NumberCase& c : cases) {
        EvalResult r = run(c.formula);
        EXPECT_EQ(r.error, 0) << c.formula;
        // Values are compared within 1e-12 because decimal fractions have no exact double.
        EXPECT_NEAR(r.number, c.value, 1e-12) << c.formula;
        EXPECT_EQ(r.decimals, c.decimals) << c.formula;
    }
}

// STR with places is the one text that carries decimals; IF and INVERT keep them, and every
// other text built from it carries none.
TEST_F(Functions, DecimalsOfTextResults) {
    // UPPER leaves the text " 1.00" as it is and still must drop the 2 places, so unchanged
    // characters are no reason to keep them.
    const std::vector<std::pair<std::string, int>> cases = {
        {"STR(1,5,2)", 2},         {"IIF(.T.,STR(1,5,2),'a')", 2}, {"INVERT(STR(1,5,2))", 2},
        {"STR(1,5,2)+'x'", 0},     {"STR(1,5,2)-'x'", 0},          {"'x'+STR(1,5,2)", 0},
        {"TRIM(STR(1,5,2))", 0},   {"RTRIM(STR(1,5,2))", 0},       {"UPPER(STR(1,5,2))", 0},
        {"LOWER(STR(1,5,2))", 0},  {"W_UPPER(STR(1,5,2))", 0},     {"F_UPPER(STR(1,5,2))", 0},
        {"LEFT(STR(1,5,2),3)", 0}, {"LTRIM(STR(1,5,2))", 0},       {"RIGHT(STR(1,5,2),3)", 0},
    };
    for (const auto& [formula, decimals] : cases) {
        EvalResult r = run(formula);
        EXPECT_EQ(r.error, 0) << formula;
        EXPECT_EQ(r.type, 'C') << formula;
        EXPECT_EQ(r.decimals, decimals) << formula;
    }
}

// A date's number is its Julian day number, 2451545 for 1 January 2000. CTOD reads the month
// first, takes a two-digit year as 19xx (88 is 1988) and lets a day up to 31 run over: 02/31/1999
// is 3 March. The fixture's current date is 29 February 2024.
TEST_F(Functions, DatesAroundLeapYearsAndCenturies) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"CTOD('02/29/1900')", 2415080},  // 1900 is a common year: 1 March
        {"CTOD('03/01/1900')", 2415080},
        {"CTOD('02/28/1900')", 2415079},
        {"CTOD('02/29/2000')", 2451604},
        {"CTOD('01/01/2000')", 2451545},
        {"CTOD('03/01/2100')", 2488129},
        {"CTOD('02/29/1600')", 2305507},
        {"CTOD('12/25/88')", 2447521},
        {"CTOD('1-2-2003')", 2452642},
        {"CTOD('02/31/1999')", 2451241},  // carries into March
        {"CTOD(' 2 / 29 / 2024')", 2460370},
        {"CTOD('//')", 2460311},  // 1 January of the current year
        {"CTOD('')", 0},
        {"DATE()", 2460370},
        {"born", 2442964},
    };
    for (const auto& [formula, day] : cases) {
        EvalResult r = run(formula);
        EXPECT_EQ(r.error, 0) << formula;
        EXPECT_EQ(r.type, 'D') << formula;
        EXPECT_EQ(r.number, day) << formula;
    }
    // Every day of a few centuries turns into its text and back.
    for (double day = 2415020; day < 2488500; day += 1) {
        // Adding a number to a blank date, which counts as 0, yields a date with that number;
        // CDATE(2415080+empty) is 1 March 1900.
        std::string formula = "CDATE(" + std::to_string(static_cast<long>(day)) + "+empty)";
        // Blank the field again on each turn: it still holds the previous date, whose number would
        // be added to the sum.
        values_[5] = "        ";
        EvalResult text = run(formula);
        ASSERT_EQ(text.error, 0);
        // CDATE writes the same yyyymmdd form that a date field stores, so its result can go
        // straight into the field and be read back.
        values_[5] = text.text;
        ASSERT_EQ(run("empty").number, day) << text.text;
        if (day > 2416000) day += 6;  // dense near 1900, then every week
    }
}

// These are the limits that do fail. A text has at most 254 characters, so REPLICATE('AB',128),
// 256 long, is refused while 127 repeats pass. Field numbers run from 1 to 8, a MOD divisor must
// be above zero, and whole-number arguments above 32767 are rejected even where a smaller excess,
// as in LEFT('ABC',9), is accepted.
TEST_F(Functions, IllegalArguments) {
    for (std::string formula : {"SUBSTR('ABC',0)",
                                "SUBSTR('ABC',255)",
                                "SUBSTR('ABC',1,-1)",
                                "SUBSTR('ABC',1,255)",
                                "REPLICATE('AB',128)",
                                "REPLICATE('A',-1)",
                                "MOD(7,0)",
                                "MOD(7,-2)",
                                "LOG(0)",
                                "LOG(-1)",
                                "SQRT(-1)",
                                "ROUND(1,-1)",
                                "STR(1,-1,0)",
                                "STR(1,5,-1)",
                                "STR(1,255)",
                                "WORD('a',0)",
                                "FIELD(0)",
                                "FIELD(9)",
                                "STUFF('ABC',0,1,'x')",
                                "STUFF('ABC',1,-1,'x')",
                                "CTOD('13/01/2000')",
                                "CTOD('01/32/2000')",
                                "CHR(32768)",
                                "LEFT('A',40000)"}) {
        EXPECT_EQ(run(formula).error, eval_error::kIllegalArguments) << formula;
    }
    // e^88 is about 1.65e38 and e^89 about 4.49e38, so EXP overflows far below the range of a
    // double.
    EXPECT_EQ(run("EXP(89)").error, eval_error::kOverflow);
    EXPECT_EQ(run("EXP(88)").error, 0);
    EXPECT_EQ(run("VAL('1E999')").error, eval_error::kOverflow);
}

TEST_F(Functions, InvertReversesTheOrder) {
    EXPECT_EQ(run("INVERT('AB')>INVERT('AC')").number, 1);
    EXPECT_EQ(run("INVERT(100)<INVERT(5)").number, 1);
    EXPECT_EQ(run("INVERT(born)<INVERT(born-1)").number, 1);
    EXPECT_EQ(run("INVERT(.T.)").number, 0);
    EXPECT_EQ(run("INVERT(amount)").decimals, 2);
    // Each byte b becomes 255 - b. The expected zero byte is added as a one-character string
    // because a literal would end at it.
    EXPECT_EQ(run("INVERT(CHR(0)+CHR(255))").text, "\xFF" + std::string(1, '\0'));
    EvalResult used = run("INVERT(1)");
    EXPECT_TRUE(used.inversion_used);
    EXPECT_FALSE(run("ABS(1)").inversion_used);
    // With inversion disabled the argument comes back unchanged, yet the result still reports that
    // the formula used INVERT.
    options_.inversion_disabled = true;
    EvalResult disabled = run("INVERT('AB')");
    EXPECT_EQ(disabled.text, "AB");
    EXPECT_TRUE(disabled.inversion_used);
}

TEST_F(Functions, RandomNumbersStayInRange) {
    set_random_seed(7);
    for (int i = 0; i < 1000; ++i) {
        EvalResult r = run_once("RAND()");
        ASSERT_GE(r.number, 0);
        ASSERT_LT(r.number, 1);
        ASSERT_EQ(r.decimals, 6);
    }
    // The same seed must restart the same sequence, while two draws in a row must differ.
    set_random_seed(7);
    double first = run_once("RAND()").number;
    EXPECT_NE(first, run_once("RAND()").number);
    set_random_seed(7);
    EXPECT_EQ(first, run_once("RAND()").number);
}

// The first 15 lines are operators, the rest functions. A function without arguments is inserted
// with both parentheses, the others with the opening one only.
TEST(HelpList, LinesAndInsertions) {
    EXPECT_EQ(kHelpLines.size(), 72u);
    EXPECT_EQ(kHelpLines[0], "+        -- add/concatenate");
    EXPECT_EQ(kHelpLines[71], "ZBLANK(  -- num to char, blank if 0; c=ZBLANK(n)");
    EXPECT_EQ(help_insertion(kHelpLines[12]), ".AND.");
    EXPECT_EQ(help_insertion(kHelpLines[15]), "ABS(");
    EXPECT_EQ(help_insertion(kHelpLines[18]), "BOF()");
    EXPECT_EQ(help_insertion(kHelpLines[27]), "DELETED()");
    // Every function line inserts the start of a call the compiler knows.
    const std::string names = "," + std::string(function_name_list());
    for (int i = 15; i < kHelpLineCount; ++i) {
        std::string_view inserted = help_insertion(kHelpLines[i]);
        // Cut after the opening parenthesis, so that "BOF()" becomes "BOF(" as in the name list.
        // The commas around it force a whole-entry match, and the one put before the list lets its
        // first entry match too.
        std::string call(inserted.substr(0, inserted.find('(') + 1));
        EXPECT_NE(names.find("," + call + ","), std::string::npos) << kHelpLines[i];
    }
}

// A formula holds at most 255 characters, and what is pushed past that is cut: 253 characters plus
// "ABS(" at cursor 1 keep 250 of the 252 that followed the cursor. A cursor beyond the end, such
// as 99 in "a b", counts as the end. The new cursor stands after the inserted text, or stays at
// 255 when nothing fits.
TEST(HelpList, ChoiceGoesInAtTheCursor) {
    struct Case {
        std::string formula;
        std::size_t cursor;
        int line;
        std::string text;
        std::size_t new_cursor;
    } cases[] = {
        {"", 0, 15, "ABS(", 4},
        {"name=x", 5, 18, "name=BOF()x", 10},
        {"a b", 99, 12, "a b.AND.", 8},
        {std::string(253, 'x'), 1, 15, "xABS(" + std::string(250, 'x'), 5},
        {std::string(255, 'x'), 255, 15, std::string(255, 'x'), 255},
    };
    for (const Case& c : cases) {
        FormulaEdit edit = insert_help_choice(c.formula, c.cursor, kHelpLines[c.line]);
        EXPECT_EQ(edit.text, c.text) << c.formula;
        EXPECT_EQ(edit.cursor, c.new_cursor) << c.formula;
    }
}

}  // namespace
}  // namespace qb::expr::testing

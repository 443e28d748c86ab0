/*
 * Checks what formulas evaluate to against a fixed record and a fixed clock. Formula texts go
 * through run(), which compiles them, evaluates the code and repeats the evaluation after a trip
 * through the side-file form, so a failure here may also come from the compiler or that form.
 * Damaged code and date constants are written as bytes and given straight to evaluate_formula.
 * Each test gets a fresh fixture, so changes to env_ or options_ do not reach the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr/formula_errors.h"
#include "expr/mbf.h"
#include "formula_fixture.h"

namespace qb::expr::testing {
namespace {

using Evaluator = FormulaFixture;

struct TextCase {
    std::string formula;
    std::string text;
};

// The decimals travel with the value as a separate count and do not round it.
struct NumberCase {
    std::string formula;
    double value;
    int decimals;
};

struct TruthCase {
    std::string formula;
    bool value;
};

TEST_F(Evaluator, CharacterResults) {
    // Minus joins texts after dropping the trailing blanks of the left one, while plus keeps them.
    // Character fields are brought to their defined width: "Smith" is padded to 10, and the stored
    // "ABCDEFG" is cut to the 4 of SHORT.
    const std::vector<TextCase> cases = {
        {"'AB  '-'CD'", "ABCD"},
        {"'AB  '+'CD'", "AB  CD"},
        {"name", "Smith     "},
        {"name-'!'", "Smith!"},
        {"short", "ABCD"},
        {"notes", "0000000001"},
        {"IIF(paid,'yes','no')", "yes"},
        {"IF(.NOT.paid,'yes','no')", "no"},
        {"[it's]+\"x\"", "it'sx"},
    };
    for (const TextCase& c : cases) {
        EvalResult r = run(c.formula);
        EXPECT_EQ(r.error, 0) << c.formula;
        EXPECT_EQ(r.text, c.text) << c.formula;
    }
}

TEST_F(Evaluator, NumbersAndTheirDecimals) {
    // Sums and products show the larger decimals of their operands, so 1.25+2.5 has 2. A quotient
    // of whole numbers keeps 0 although 10/4 is 2.5. IIF passes on the decimals of the branch it
    // picks, and a difference of dates is a whole number of days, here 8825 up to the fixture's 29
    // February 2024.
    const std::vector<NumberCase> cases = {
        {"1.25+2.5", 3.75, 2},
        {"10/4", 2.5, 0},
        {"2^3^2", 64, 0},
        {"-2^2", -4, 0},
        {"2**10", 1024, 0},
        {"1-2-3", -4, 0},
        {"8/2/2", 2, 0},
        {"1+2*3", 7, 0},
        {"(1+2)*3", 9, 0},
        {"amount", 123.45, 2},
        {"amount*2", 246.9, 2},
        {"-amount", -123.45, 2},
        {"count", -7, 0},
        {"1.5E-3", 0.0015, 1},
        {"1E5-3", 99997, 0},
        {"IIF(paid,amount,1)", 123.45, 2},
        {"IIF(.F.,amount,1.5)", 1.5, 1},
        {"DATE()-DATE()", 0, 0},
        {"DATE()-CTOD('01/01/2000')", 2460370 - 2451545, 0},
    };
    for (const NumberCase& c : cases) {
        EvalResult r = run(c.formula);
        EXPECT_EQ(r.error, 0) << c.formula;
        EXPECT_EQ(r.type, 'N') << c.formula;
        EXPECT_DOUBLE_EQ(r.number, c.value) << c.formula;
        EXPECT_EQ(r.decimals, c.decimals) << c.formula;
        // A numeric result also carries its value as eight encoded bytes in text, which must
        // decode to the same number.
        EXPECT_EQ(r.text.size(), 8u) << c.formula;
        EXPECT_DOUBLE_EQ(decode_mbf(r.text), c.value) << c.formula;
    }
}

// A zero result is plain 0, never -0, so a caller that formats the number shows no minus sign.
TEST_F(Evaluator, ZeroResultsCarryNoSign) {
    for (std::string formula : {"-0", "0*-1", "INT(-0.5)", "ROUND(-0.001,2)", "INVERT(0)",
                                "-amount+amount", "born-born"}) {
        EvalResult r = run(formula);
        EXPECT_EQ(r.error, 0) << formula;
        EXPECT_EQ(r.number, 0) << formula;
        // Negative zero compares equal to 0, so the check above cannot tell them apart and the
        // sign bit has to be tested.
        EXPECT_FALSE(std::signbit(r.number)) << formula;
    }
}

TEST_F(Evaluator, LogicalResultsAndPrefixComparison) {
    // Equality looks at as many characters as the right text has: 'ABC'='AB' holds, 'AB'='ABC'
    // does not, and an empty right text matches anything. Bytes compare as unsigned values, so
    // CHR(200) is above CHR(100).
    const std::vector<TruthCase> cases = {
        {"'ABC'='AB'", true},     {"'AB'='ABC'", false},    {"'ABC'<>'AB'", false},
        {"'ABC'#'ABD'", true},    {"'AB'<'ABC'", true},     {"'B'>'ABC'", true},
        {"'ABC'>='AB'", true},    {"'abc'<='abd'", true},   {"'x'=''", true},
        {"name='Smith'", true},   {"name='SMITH'", false},  {"UPPER(name)='SMITH'", true},
        {"paid=.T.", true},       {"paid", true},           {".NOT. .F. = .T.", true},
        {".T. .AND. .N.", false}, {".F. .OR. .Y.", true},   {"1>2 .OR. 1<2 .AND. .F.", false},
        {"'mit'$name", true},     {"'MIT'$name", false},    {"''$name", true},
        {"amount>=123.45", true}, {"amount<123.45", false}, {"born<CTOD('1/1/1980')", true},
        {"empty=CTOD('')", true}, {"notes=notes", true},    {"CHR(200)>CHR(100)", true},
        {"DELETED()", false},     {"BOF()", false},         {"EOF()", false},
    };
    for (const TruthCase& c : cases) {
        EvalResult r = run(c.formula);
        EXPECT_EQ(r.error, 0) << c.formula;
        EXPECT_EQ(r.type, 'L') << c.formula;
        EXPECT_EQ(r.number, c.value ? 1 : 0) << c.formula;
        EXPECT_EQ(r.text, c.value ? "Y" : "N") << c.formula;
    }
}

TEST_F(Evaluator, ExactComparisonComparesWholeTexts) {
    // With this option the prefix rule is off, and 'ABC' no longer equals 'AB'.
    options_.exact_comparison = true;
    EXPECT_EQ(run("'ABC'='AB'").number, 0);
    EXPECT_EQ(run("'AB'<'ABC'").number, 1);
}

TEST_F(Evaluator, RecordFacts) {
    EXPECT_EQ(run("RECNO()").number, 5);
    EXPECT_EQ(run("RECCOUNT()").number, 9);
    EXPECT_EQ(run("RECSIZE()").number, 55);
    EXPECT_EQ(run("DBF()").text, "CUSTOMER");
    // The fixture has nine records, and EOF() is true once the current record equals that count.
    env_.current_record = 9;
    env_.is_deleted = true;
    EXPECT_EQ(run("EOF()").number, 1);
    EXPECT_EQ(run("DELETED()").number, 1);
    env_.current_record = 0;
    EXPECT_EQ(run("BOF()").number, 1);
}

TEST_F(Evaluator, RunTimeErrors) {
    // These formulas compile, and fail when their values are known. EXP(89) is about 4.5E38, above
    // the stored format's limit of about 1.7E38, and nine factors of 1E38 would pass even the
    // range of a double.
    const std::vector<std::pair<std::string, int>> cases = {
        {"7/0", eval_error::kIllegalArguments},
        {"EXP(89)", eval_error::kOverflow},
        {"1E38*1E38*1E38*1E38*1E38*1E38*1E38*1E38*1E38", eval_error::kOverflow},
        {"(-8)^0.5", eval_error::kIllegalArguments},
        {"SUBSTR('ABC',0)", eval_error::kIllegalArguments},
        {"SPACE(40000)", eval_error::kIllegalArguments},
    };
    for (const auto& [formula, code] : cases) EXPECT_EQ(run(formula).error, code) << formula;
}

TEST_F(Evaluator, MessagesOfEveryCode) {
    // Some messages end in a blank, and the comparison is exact, so the blank must stay.
    const std::pair<int, std::string_view> cases[] = {
        {0, ""},
        {1, ""},
        {2, "Illegal op code "},
        {3, "Type mismatch "},
        {4, "Stack overflow "},
        {5, "Stack empty"},
        {6, "Illegal arguments"},
        {7, "Bad field fetch"},
        {8, "Overflow "},
        {9, "Extra operands "},
        {10, "Out of memory "},
        {11, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& [code, message] : cases) EXPECT_EQ(eval_error_message(code), message);
}

std::string number_record(double value) {
    std::string bytes = "\xF3";
    bytes.push_back('\0');
    append_mbf(bytes, value);
    return bytes;
}

TEST_F(Evaluator, DamagedBytesGiveAnErrorCode) {
    std::string one = number_record(1);
    // One value more than the stack of 20 can hold.
    std::string twenty_one;
    for (int i = 0; i < 21; ++i) twenty_one += "\xF1";
    // Twenty numbers fill the stack exactly, and nineteen additions bring them down to the single
    // value a valid formula must leave.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += one;
    for (int i = 0; i < 19; ++i) twenty += "\x90";
    // A record cut short counts as an illegal op code, as do function numbers 0 and 3D. Field
    // numbers 0 and 9 lie outside the fixture's eight fields and give a bad fetch. A text without
    // its closing zero byte is accepted and runs to the end of the code.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", eval_error::kEmpty},
        {"\xF6", eval_error::kIllegalOpCode},
        {std::string(1, '\0'), eval_error::kIllegalOpCode},
        {"\x42", eval_error::kIllegalOpCode},
        {one + one, eval_error::kExtraOperands},
        {"\x90", eval_error::kStackEmpty},
        {one + "\x90", eval_error::kStackEmpty},
        {"\xB0", eval_error::kStackEmpty},
        {"\xD0\x22", eval_error::kStackEmpty},
        {twenty_one, eval_error::kStackOverflow},
        {twenty, 0},
        {one.substr(0, 5), eval_error::kIllegalOpCode},
        {"\xF4\x00\x00", eval_error::kIllegalOpCode},
        {"\xF5\x43\x00", eval_error::kIllegalOpCode},
        {"\xD0", eval_error::kIllegalOpCode},
        {one + "\xD0\x3D", eval_error::kIllegalOpCode},
        {one + std::string("\xD0\x00", 2), eval_error::kIllegalOpCode},
        {std::string("\xF5\x43\x00\x09", 4), eval_error::kBadFieldFetch},
        {std::string("\xF5\x43\x00\x00", 4), eval_error::kBadFieldFetch},
        {std::string("\xF5\x51\x00\x01", 4), eval_error::kTypeMismatch},
        {"\xF1" + one + "\x90", eval_error::kTypeMismatch},
        {std::string("\xF2x\0", 3) + one + "\x72", eval_error::kTypeMismatch},
        {"\xF1\xD0\x07", eval_error::kTypeMismatch},
        {"\xF1\xF1\xF1\xD0\x2F", 0},
        {"\xF1\xF1" + one + "\xD0\x2F", eval_error::kTypeMismatch},
        {"\xF2unterminated", 0},
    };
    for (const auto& [code, error] : cases) {
        EvalResult r = evaluate_formula(code, env_);
        EXPECT_EQ(r.error, error) << ::testing::PrintToString(code);
    }
}

TEST_F(Evaluator, DateConstantsAndDateArithmetic) {
    // The compiler tests show no formula that yields this op, so the record is written by hand:
    // the op and the day number, without a decimals byte.
    std::string code = "\xF4";
    append_mbf(code, 2451545);
    EvalResult r = evaluate_formula(code, env_);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.type, 'D');
    EXPECT_EQ(r.number, 2451545);
    // Dates count in days, and 4 July 1976 is day 2442964.
    EXPECT_EQ(run("born+1").number, 2442965);
    EXPECT_EQ(run("born-1").number, 2442963);
    EXPECT_EQ(run("1+born").type, 'D');
    EXPECT_EQ(run("born-born").type, 'N');
}

}  // namespace
}  // namespace qb::expr::testing

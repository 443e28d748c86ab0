/*
 * Feeds formula texts to compile_formula and checks the error code, the type letter and the exact
 * bytes. Expected code is put together from operand records built by small helpers, followed by
 * operator and call bytes in postfix order. Two tests also hand code to evaluate_formula, so that
 * compiler and evaluator are held to the same type rules and the same stack depth. The tests share
 * one field list and keep no state between them, so their order does not matter.
 */
#include "expr/compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "expr/formula_errors.h"
#include "expr/mbf.h"
#include "expr/tests/field_defs.h"
#include "expr/tests/formula_listing.h"

namespace qb::expr {
namespace {

// The order matters: field records hold the position counted from 1, so the expected bytes below
// rely on NAME being 1, AMOUNT 2, BORN 3, PAID 4, NOTES 5 and ZIP_2 6. Add new fields at the end.
std::vector<FieldDef> test_fields() {
    using expr::testing::make_field;
    return {make_field("NAME", 'C', 20, 0),  make_field("AMOUNT", 'N', 8, 2),
            make_field("BORN", 'D', 8, 0),   make_field("PAID", 'L', 1, 0),
            make_field("NOTES", 'M', 10, 0), make_field("ZIP_2", 'C', 5, 0)};
}

// "N" + decimals + value: the bytes of a numeric constant.
std::string number(double value, int decimals) {
    // The finished record is ten bytes: the op, the decimals and eight bytes of value.
    std::string bytes = "\xF3";
    bytes.push_back(static_cast<char>(decimals));
    expr::append_mbf(bytes, value);
    return bytes;
}

// The zero byte is appended as a single char. Inside a plain string literal it would end the
// string there and lose the field number.
std::string field(char type, int n) {
    return std::string("\xF5") + type + '\0' + char(n);
}
std::string text(std::string_view t) {
    return "\xF2" + std::string(t) + '\0';
}

struct CodeCase {
    std::string formula;
    std::string code;
    char type;
};

// The operator cases pin down grouping. Equal operators group from the left, powers included, so
// 2^3^2 is (2^3)^2; a leading minus is applied after the power, so the sign byte B0 follows C0 in
// -2^2; and .AND. binds tighter than .OR., so in the longest logical case 50 comes before 40. A
// call puts its arguments first, then D0 and the function's number, which for SUBSTR and STR
// depends on how many arguments were given.
TEST(Compiler, EmitsTheExpectedBytes) {
    // The constants have their own rules. Blanks inside a number are skipped, so "1 000" is 1000.
    // Decimals are the digits typed after the point, trailing zeros included and the exponent
    // ignored: 2.50 has 2 and 1.5E-3 has 1, while nineteen digits are recorded as 16. A text may
    // lack its closing quote, and a semicolon ends the formula except inside quotes.
    const std::vector<CodeCase> cases = {
        {"name='smith'", field('C', 1) + text("smith") + "\x72", 'L'},
        {".T. .AND. .N.", "\xF1\xF0\x50", 'L'},
        {".t..or..y.", "\xF1\xF1\x40", 'L'},
        {"1.5E-3", number(1.5e-3, 1), 'N'},
        {"1 000", number(1000, 0), 'N'},
        {"2^3^2", number(2, 0) + number(3, 0) + "\xC0" + number(2, 0) + "\xC0", 'N'},
        {"2**3", number(2, 0) + number(3, 0) + "\xC0", 'N'},
        {"-2^2", number(2, 0) + number(2, 0) + "\xC0\xB0", 'N'},
        {"1-2-3", number(1, 0) + number(2, 0) + "\x91" + number(3, 0) + "\x91", 'N'},
        {"1+2*3", number(1, 0) + number(2, 0) + number(3, 0) + "\xA0\x90", 'N'},
        {"(1+2)*3", number(1, 0) + number(2, 0) + "\x90" + number(3, 0) + "\xA0", 'N'},
        {"substr(name,2)", field('C', 1) + number(2, 0) + "\xD0\x0A", 'C'},
        {"SUBSTR(NAME,2,3)", field('C', 1) + number(2, 0) + number(3, 0) + "\xD0\x0B", 'C'},
        {"STR(1,2,3)", number(1, 0) + number(2, 0) + number(3, 0) + "\xD0\x2E", 'C'},
        {"STR(1,2)", number(1, 0) + number(2, 0) + "\xD0\x2D", 'C'},
        {"STR(1)", number(1, 0) + "\xD0\x2C", 'C'},
        {"DATE()-DATE()", "\xD0\x12\xD0\x12\x91", 'N'},
        {"DATE()+1", std::string("\xD0\x12") + number(1, 0) + "\x90", 'D'},
        {"born+1", field('D', 3) + number(1, 0) + "\x90", 'D'},
        {"ABS(amount)+1", field('N', 2) + "\xD0\x22" + number(1, 0) + "\x90", 'N'},
        {"[it's]", text("it's"), 'C'},
        {"'open to the end", text("open to the end"), 'C'},
        {"\"a;b\";rest ignored", text("a;b"), 'C'},
        {"\\x y\\+'Z'", text("x y") + text("Z") + "\x90", 'C'},
        {"notes=notes", field('M', 5) + field('M', 5) + "\x72", 'L'},
        {"IIF(paid,notes,notes)", field('L', 4) + field('M', 5) + field('M', 5) + "\xD0\x2F", 'M'},
        {".NOT. paid", field('L', 4) + "\x60", 'L'},
        {"'A'$name", text("A") + field('C', 1) + "\x76", 'L'},
        {"zip_2#'1'", field('C', 6) + text("1") + "\x73", 'L'},
        {"1<>2", number(1, 0) + number(2, 0) + "\x73", 'L'},
        {"1<=2.50", number(1, 0) + number(2.5, 2) + "\x75", 'L'},
        {"1>=2", number(1, 0) + number(2, 0) + "\x74", 'L'},
        {"1>2 .OR. 1<2 .AND. .F.",
         number(1, 0) + number(2, 0) + "\x70" + number(1, 0) + number(2, 0) + "\x71\xF0\x50\x40",
         'L'},
        {"MAX(ABS(1),2)/4",
         number(1, 0) + "\xD0\x22" + number(2, 0) + "\xD0\x35" + number(4, 0) + "\xA1", 'N'},
        {"RECNO()", "\xD0\x0F", 'N'},
        {"INVERT(name)", field('C', 1) + "\xD0\x2B", 'C'},
        {"STUFF(name,1,2,'x')",
         field('C', 1) + number(1, 0) + number(2, 0) + text("x") + "\xD0\x3B", 'C'},
        {".1234567890123456789", number(.1234567890123456789, 16), 'N'},
        {"1.", number(1, 0), 'N'},
    };
    for (const CodeCase& c : cases) {
        CompiledFormula compiled = compile_formula(c.formula, test_fields());
        EXPECT_EQ(compiled.error, 0) << c.formula;
        // On a mismatch both codes are printed as op names, since the raw bytes are hard to
        // compare by eye.
        EXPECT_EQ(compiled.code, c.code)
            << c.formula << "\n  compiled: " << testing::formula_listing(compiled.code)
            << "\n  expected: " << testing::formula_listing(c.code);
        EXPECT_EQ(compiled.type, c.type) << c.formula;
    }
}

// Stored formulas are read byte for byte, so these are written out in full rather than built with
// the encoder the compiler uses.
TEST(Compiler, NumberRecordsAreWrittenByteForByte) {
    // The lengths are explicit because the records contain zero bytes, at which a string made from
    // a bare literal would stop. The last byte is the exponent plus 128, and the byte before it
    // holds the top of the mantissa with its leading 1 bit left out. For 1E3 that gives 7A with
    // the bit restored as FA, 250/256, times 2 to the power 10, which is 1000. The record of 0.1
    // ends its mantissa in D0 because a double has three bits fewer than the record can hold.
    const std::pair<std::string, std::string> cases[] = {
        {"0", std::string("\xF3\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10)},
        {"1", std::string("\xF3\x00\x00\x00\x00\x00\x00\x00\x00\x81", 10)},
        {"1.5", std::string("\xF3\x01\x00\x00\x00\x00\x00\x00\x40\x81", 10)},
        {"0.750", std::string("\xF3\x03\x00\x00\x00\x00\x00\x00\x40\x80", 10)},
        {"1E3", std::string("\xF3\x00\x00\x00\x00\x00\x00\x00\x7A\x8A", 10)},
        {"-10", std::string("\xF3\x00\x00\x00\x00\x00\x00\x00\x20\x84\xB0", 11)},
        {"0.1", std::string("\xF3\x01\xD0\xCC\xCC\xCC\xCC\xCC\x4C\x7D", 10)},
        {"paid", std::string("\xF5\x4C\x00\x04", 4)},
    };
    for (const auto& [formula, code] : cases) {
        CompiledFormula compiled = compile_formula(formula, test_fields());
        EXPECT_EQ(compiled.error, 0) << formula;
        EXPECT_EQ(compiled.code, code)
            << formula << "\n  compiled: " << testing::formula_listing(compiled.code)
            << "\n  expected: " << testing::formula_listing(code);
    }
}

// Every operator over operands of each type: the compiler's type (0 = refused with "Operand type
// mis-match") and the evaluator, which repeats the check on the same bytes written by hand.
TEST(Compiler, OperandTypesOfEveryOperator) {
    // One operand of each kind. The date and the logical value come from fields 3 and 4, so the
    // evaluator needs a record to read them from.
    const std::string c = text("ab"), n = number(2, 0), d = field('D', 3), l = field('L', 4);
    struct Case {
        std::string a, b;  // b empty for a one-operand operator
        std::string op;
        char type;
    } cases[] = {
        {n, n, "\x90", 'N'}, {n, d, "\x90", 'D'}, {d, n, "\x90", 'D'},  {c, c, "\x90", 'C'},
        {d, d, "\x90", 0},   {c, n, "\x90", 0},   {l, l, "\x90", 0},    {n, n, "\x91", 'N'},
        {d, d, "\x91", 'N'}, {d, n, "\x91", 'D'}, {c, c, "\x91", 'C'},  {n, d, "\x91", 0},
        {n, n, "\xA0", 'N'}, {d, n, "\xA0", 0},   {n, n, "\xA1", 'N'},  {c, c, "\xA1", 0},
        {n, n, "\xC0", 'N'}, {n, d, "\xC0", 0},   {n, "", "\xB0", 'N'}, {d, "", "\xB0", 0},
        {c, c, "\x70", 'L'}, {d, d, "\x71", 'L'}, {l, l, "\x72", 'L'},  {n, n, "\x73", 'L'},
        {c, n, "\x74", 0},   {d, n, "\x75", 0},   {c, c, "\x76", 'L'},  {n, n, "\x76", 0},
        {l, l, "\x50", 'L'}, {l, n, "\x40", 0},   {l, "", "\x60", 'L'}, {n, "", "\x60", 0},
    };
    std::vector<FieldDef> fields = test_fields();
    TableEnvironment env;
    env.fields = fields;
    // Values stand in field order. The hand-written codes read just the third and fourth, so the
    // others can stay empty.
    std::vector<std::string> values = {"", "", "20000101", "T", "", ""};
    env.values = values;
    for (const Case& k : cases) {
        // Postfix order: both operands, then the operator. An empty b adds nothing, which leaves
        // the right code for a one-operand operator.
        std::string code = k.a + k.b + k.op;
        EvalResult r = evaluate_formula(code, env);
        if (k.type == 0) {
            EXPECT_EQ(r.error, expr::eval_error::kTypeMismatch) << ::testing::PrintToString(code);
        } else {
            // Codes contain zero and unprintable bytes, so PrintToString is used to escape them in
            // the message.
            EXPECT_EQ(r.error, 0) << ::testing::PrintToString(code);
            EXPECT_EQ(r.type, k.type) << ::testing::PrintToString(code);
        }
    }
    // The same operands typed as a formula.
    const std::pair<std::string, char> typed[] = {
        {"1+born", 'D'},  {"born+1", 'D'},  {"born-1", 'D'},    {"born-born", 'N'},
        {"'a'-'b'", 'C'}, {"born+born", 0}, {"1-born", 0},      {"born*2", 0},
        {"-born", 0},     {"'a'>1", 0},     {"paid>paid", 'L'}, {"born<=born", 'L'},
        {"'a'$'b'", 'L'}, {"1$2", 0},       {".NOT.1", 0},
    };
    for (const auto& [formula, type] : typed) {
        CompiledFormula compiled = compile_formula(formula, fields);
        // A type of 0 counts as false and selects the mismatch code. The type itself is compared
        // for accepted formulas alone.
        EXPECT_EQ(compiled.error, type ? 0 : expr::compile_error::kTypeMismatch) << formula;
        if (type) {
            EXPECT_EQ(compiled.type, type) << formula;
        }
    }
}

struct ErrorCase {
    std::string formula;
    int error;
};

TEST(Compiler, RefusesWithTheRightCode) {
    // Nineteen nested parentheses are accepted and twenty are refused with code 14. Nested calls
    // reach a different limit: each takes one operator stack entry for the function and one for
    // its parenthesis, so the twelve below ask for 24 entries and get code 2.
    std::string nineteen = std::string(19, '(') + "1" + std::string(19, ')');
    std::string twenty = std::string(20, '(') + "1" + std::string(20, ')');
    std::string deep_functions;
    for (int i = 0; i < 12; ++i) deep_functions += "ABS(";
    deep_functions += "1" + std::string(12, ')');
    // MessagesOfEveryCode below gives the text for each number. Near neighbours differ: an empty
    // formula, or one starting with a zero byte, gives 1, but blanks alone give 12; a missing
    // right operand gives 10, a missing left one 3. There is no leading plus, and a minus may not
    // directly follow another operator. 1E39 would fit a double but is too large for the stored
    // number format, so it overflows just as 1E999 does.
    const std::vector<ErrorCase> cases = {
        {"", 1},
        {std::string("\0abc", 4), 1},
        {"   ", 12},
        {";1", 12},
        {"1+", 10},
        {"1'a'", 12},
        {"ABS(1,2)", 12},
        {"*2", 3},
        {",1", 3},
        {"1)", 4},
        {"(1", 4},
        {"ABS(1", 4},
        {"+1", 7},
        {"nosuch", 7},
        {"name=t", 7},
        {"@", 7},
        {".X.", 7},
        {"1..2", 9},
        {"1E2E3", 9},
        {"1E-2-3", 9},  // a second sign after the exponent's
        {"1E+2+3", 9},
        {"1E+", 9},
        {"1E5.2", 9},
        {"2^-2", 10},
        {".NOT..NOT.paid", 10},
        {"paid=.NOT.paid", 10},
        {"--1", 10},
        {"1-DATE()", 11},
        {"name+1", 11},
        {"'a'$1", 11},
        {"paid .AND. 1", 11},
        {"notes+notes", 11},
        {"INVERT(notes)", 11},
        {"IIF(paid,1,'a')", 11},
        {"IIF(1,1,1)", 11},
        {"name=amount", 11},
        {"LEFT(name)", 13},
        {"STUFF(name,1,2)", 13},
        {"SUBSTR(name)", 13},
        {"1E999", 8},
        {"1E39", 8},
        {twenty, 14},
        {nineteen, 0},
        {deep_functions, 2},
    };
    for (const ErrorCase& c : cases) {
        CompiledFormula compiled = compile_formula(c.formula, test_fields());
        EXPECT_EQ(compiled.error, c.error) << c.formula;
    }
}

// The evaluator holds 20 values; the compiler refuses a formula that would need more.
TEST(Compiler, PendingOperandsStayWithinTheValueStack) {
    std::string stuffed = "'a'";  // six nested calls: 19 operands pending at the innermost 'a'
    // Each level leaves three operands waiting for the fourth, so six levels make 18 and the
    // innermost 'a' is the nineteenth. Every call replaces the one character of 'a' with its inner
    // text, so the result stays "a".
    for (int i = 0; i < 6; ++i) stuffed = "STUFF('a',1,1," + stuffed + ")";
    // The 'b' in front raises the depth to exactly 20, the most that fits.
    CompiledFormula twenty = compile_formula("'b'+" + stuffed, test_fields());
    ASSERT_EQ(twenty.error, 0);
    TableEnvironment env;
    EvalResult result = evaluate_formula(twenty.code, env);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.text, "ba");
    // The parentheses keep 'b' waiting while 'c' is pushed, which makes 21. Without them 'b'+'c'
    // would be joined first and the depth would stay at 20.
    EXPECT_EQ(compile_formula("'b'+('c'+" + stuffed + ")", test_fields()).error, 2);
}

TEST(Compiler, MessagesOfEveryCode) {
    using expr::compile_error_message;
    // The list runs past both ends of the known codes, since an unknown number must still give a
    // message.
    const std::pair<int, std::string_view> cases[] = {
        {0, ""},
        {1, ""},
        {2, "Operand stack overflow"},
        {3, "Missing operand"},
        {4, "Unbalanced parentheses"},
        {5, "Illegal database letter"},
        {6, "Field number out of range"},
        {7, "Illegal/No operand found"},
        {8, "Number overflow"},
        {9, "Invalid number"},
        {10, "Too few operands/arguments"},
        {11, "Operand type mis-match"},
        {12, "Extra operands"},
        {13, "Invalid number of arguments"},
        {14, "Unknown parser error"},
        {15, "Unknown parser error"},
        {-3, "Unknown parser error"},
    };
    for (const auto& [code, message] : cases) EXPECT_EQ(compile_error_message(code), message);
}

TEST(Compiler, PlaceholderNamesCannotBeCalled) {
    // STR and SUBSTR pick their variant from the argument count, so a variant's own name is
    // refused like any unknown name, in either case.
    for (std::string formula : {"substr3('a',1,1)", "str2(1,2)", "STR2(1,2)", "str3(1,2,3)"})
        EXPECT_EQ(compile_formula(formula, test_fields()).error, 7) << formula;
}

TEST(Compiler, UsesTheSessionTablesWhenGiven) {
    // An operator stack of one entry cannot hold a function entry and its parenthesis.
    FormulaTables small = built_in_formula_tables();
    small.operator_stack_capacity = 1;
    EXPECT_EQ(compile_formula("ABS(1)", test_fields(), small).error, 2);
    // A single waiting operator fits in one entry, so the small stack still handles this sum.
    EXPECT_EQ(compile_formula("1+2", test_fields(), small).error, 0);
}

}  // namespace
}  // namespace qb::expr

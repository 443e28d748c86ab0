// A prepared formula against the evaluator: every formula of a table, over records that give
// every outcome (cut-short fields, a numeric field too large, a zero divisor, bytes above 127),
// must give the evaluator's result exactly, errors included, with and without exact comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/formula_errors.h"
#include "expr/prepared_formula.h"
#include "formula_fixture.h"
#include "image_environment.h"

namespace qb::expr::testing {
namespace {

// Adds four records, one text per field in field order, to the fixture, along with a check that
// runs a compiled formula through both the evaluator and a PreparedFormula. Tests may replace
// records_ before they call the check.
class PreparedFormulaTest : public FormulaFixture {
  protected:
    // NAME C10, AMOUNT N8.2, BORN D8, PAID L1, NOTES M10, EMPTY D8, SHORT C4, COUNT N5.
    std::vector<std::vector<std::string>> records_ = {
        {"Smith", "  123.45", "19760704", "y", "0000000001", "        ", "ABCDEFG", "   -7"},
        {"Jo", "", "", "", "", "", "AB", ""},
        {"SMITH     ", "   1E999", "20241231", "F", "notes  x  ", "19000101", "A\215B", "    0"},
        {"\xE9t\xE9       ", " -0.00", "19991231", "T", "          ", "20000101", "    ", "    3"},
    };

    // A compile error fails the test but does not stop it; the caller still gets the code.
    std::string code_of(const std::string& formula) {
        CompiledFormula compiled = compile_formula(formula, fields_);
        EXPECT_EQ(compiled.error, 0) << formula;
        return compiled.code;
    }

    // Runs both over every record; false when the prepared one was not decoded.
    bool expect_same_results(const std::string& code, const std::string& what) {
        bool decoded = false;
        // The comparison option is given when the formula is prepared, so each setting needs its
        // own PreparedFormula. One object then serves all the records, and it is built before the
        // first of them is loaded: field values must be read on evaluation, not on preparation.
        for (const bool exact : {false, true}) {
            EvalOptions options;
            options.exact_comparison = exact;
            const PreparedFormula prepared(code, env_, options);
            decoded = prepared.decoded();
            for (std::size_t r = 0; r < records_.size(); ++r) {
                values_ = records_[r];
                // The environment is given the values anew after each change of record, so that
                // both ways read the same one.
                env_.values = values_;
                const EvalResult want = evaluate_formula(code, env_, options);
                EvalResult got;
                // The result starts with leftovers, and 'X' is no result type, so a member that
                // evaluate fails to set shows up as a difference, on errors too.
                got.text = "left over";
                got.type = 'X';
                const int error = prepared.evaluate(env_, got);
                const std::string where =
                    what + " on record " + std::to_string(r + 1) + (exact ? " (exact)" : "");
                EXPECT_EQ(error, want.error) << where;
                EXPECT_EQ(got.error, want.error) << where;
                EXPECT_EQ(got.type, want.type) << where;
                EXPECT_EQ(got.text, want.text) << where;
                EXPECT_EQ(got.number, want.number) << where;
                // The sign is checked apart because -0.0 == 0.0. A zero with a sign can arise from
                // the text "-0.00" or from -count * 0 with a count of 3.
                EXPECT_EQ(std::signbit(got.number), std::signbit(want.number)) << where;
                EXPECT_EQ(got.decimals, want.decimals) << where;
                EXPECT_EQ(got.inversion_used, want.inversion_used) << where;
                // test must report the same error and type as a full evaluation. Its answer is
                // compared only for logical results, as the other types have no truth value to
                // hold it against.
                bool holds = true;
                char type = 'X';
                EXPECT_EQ(prepared.test(env_, &holds, &type), want.error) << where;
                EXPECT_EQ(type, want.type) << where;
                if (want.type == 'L') {
                    EXPECT_EQ(holds, want.number != 0) << where;
                }
            }
        }
        return decoded;
    }
};

struct DifferentialCase {
    std::string formula;
    bool decoded;  // false: a function call, run by the evaluator itself
};

TEST_F(PreparedFormulaTest, GivesTheEvaluatorsResultsForEveryOperatorAndFieldType) {
    // 31 names of ten characters make 310, more than the 254 a text can hold, so this join reaches
    // the limit on records with a full NAME.
    std::string long_join = "name";
    for (int i = 0; i < 30; ++i) long_join += "+name";
    // The records make the formulas branch: the third has an AMOUNT of 1E999, PAID false and a
    // COUNT of 0, so it meets overflow and a zero divisor, while the second has blank or short
    // fields throughout. An .OR. whose right side divides by count must not hide an error behind a
    // true left side unless the evaluator does so too.
    const std::vector<DifferentialCase> cases = {
        // Comparisons of every type, prefix and exact forms.
        {"name = 'Sm'", true},
        {"name = 'Smith     x'", true},
        {"name > 'S'", true},
        {"name < short", true},
        {"name <> 'Jo'", true},
        {"name >= 'Smith'", true},
        {"name <= 'A'", true},
        {"short = 'A'+chr(141)", false},
        {"short > 'A'", true},
        {"'' = name", true},
        {"name = ''", true},
        {"'mit' $ name", true},
        {"name $ 'xxSmith     xx'", true},
        {"notes = notes", true},
        {"notes > notes", true},
        {"amount > 100", true},
        {"amount = 123.45", true},
        {"amount <> count", true},
        {"count <= -7", true},
        {"count >= -7", true},
        {"amount >= 123.45", true},
        {"amount <= 123.45", true},
        {"born >= born", true},
        {"born <= empty", true},
        {"born > empty", true},
        {"born = born", true},
        {"empty < born", true},
        {"paid = .T.", true},
        {"paid <> .F.", true},
        // Logical operators, the second operand skipped only where it cannot fail.
        {"paid .AND. name = 'S'", true},
        {"paid .OR. name = 'S'", true},
        {".NOT. paid", true},
        {".NOT. (paid .AND. .NOT. paid)", true},
        {"amount > 100 .AND. name = 'S' .AND. paid", true},
        {"paid .OR. amount / count > 0", true},
        {".NOT. paid .AND. amount > 0", true},
        {"count = 0 .OR. amount / count > 1", true},
        {"paid .AND. (amount * 2 > 1 .OR. born > empty)", true},
        {"paid .OR. name = 'S' .OR. short = 'A'", true},
        {"paid .AND. name = 'S' .OR. short = 'A'", true},
        {".NOT. paid .AND. name = 'S' .OR. short = 'A'", true},
        {"paid .OR. name = 'S' .AND. short = 'A' .AND. born > empty", true},
        {"name = 'Smith' .OR. paid", true},
        {"amount > 100 .OR. count = 3", true},
        {"name = 'Jo' .OR. short = 'A' .AND. paid", true},
        {"amount < 0 .AND. name = 'S' .OR. count > 0", true},
        // Arithmetic and its errors: a zero divisor, overflow, an undefined result.
        {"amount + 1.5", true},
        {"amount - count", true},
        {"amount * count", true},
        {"amount / count", true},
        {"count ^ 2", true},
        {"-amount", true},
        {"-count * 0", true},
        {"count - count", true},
        {"2 ^ 1024", true},
        {"count ^ 0.5", true},
        {"1.5 / (count - count)", true},
        {"born + 30", true},
        {"30 + born", true},
        {"born - 1", true},
        {"born - empty", true},
        {"born - born", true},
        // Texts: joins, the minus join, the longest text, constants, results of each type.
        {"name + short", true},
        {"name - short", true},
        {"short - name - '!'", true},
        {long_join, true},
        {"[it's]+\"x\"", true},
        {"name", true},
        {"notes", true},
        {"amount", true},
        {"count", true},
        {"born", true},
        {"paid", true},
        {".T.", true},
        {"3.14159", true},
        {"UPPER(name) = 'SMITH'", false},
    };
    for (const DifferentialCase& c : cases) {
        const std::string code = code_of(c.formula);
        // Empty code means that the formula did not compile, which code_of has already reported.
        if (code.empty()) continue;
        EXPECT_EQ(expect_same_results(code, c.formula), c.decoded) << c.formula;
    }
}

// A numeric field against a constant is compared in whole units of the text's last place where
// that is exact: every operator, over texts near each constant (one unit of the last place either
// side, other numbers of places, signs, a negative zero) and constants that are not exact
// doubles, very large or very small, must give the evaluator's results.
TEST_F(PreparedFormulaTest, ComparesNumericFieldsWithConstantsAsTheEvaluatorDoes) {
    // Besides plain decimals there are texts that are not just digits and a point: an exponent, a
    // blank, letters and "1-2". Against the constant 5000.005 the neighbours 5000.00 and 5000.01
    // lie on either side, so neither is equal to it and only the first is less.
    const std::vector<std::string> amounts = {
        "5000.00",  "4999.99",  "5000.01",  "   5000",  " 5000.0",  "-5000.00", "  123.45",
        "  123.44", " 123.451", "123.4500", "   0.10",  "     .1",  "     0.3", "   -0.00",
        "       0", "        ", "   1E3",   "99999.99", "1.000001", "12345678", "0.000001",
        " 2.50000", "-2.5",     "  abc",    "   1-2",   "+7.00",    "   -.0",   ".1234567",
    };
    // 4503599627370496 is 2^52, and 1000000000000000 counted in hundredths is 10^17, beyond 2^53,
    // where doubles no longer hold each whole number. At the small end 0.0000001 lies below the
    // last place of most of the texts.
    const std::vector<std::string> constants = {
        "5000",
        "5000.005",
        "123.45",
        "123.451",
        "0.1",
        "0.3",
        "0",
        "-0",
        "2.5",
        "-2.5",
        "-5000",
        "1000000000000000",
        "4503599627370496",
        "0.0000001",
        "99999.99",
        "7",
        "1000",
    };
    const std::vector<std::string> operators = {"=", "<>", "<", ">", "<=", ">="};
    // A copy, because the next line destroys the records.
    const std::vector<std::string> first = records_.front();
    records_.clear();
    for (const std::string& amount : amounts) {
        records_.push_back(first);
        // Only AMOUNT, the second field, differs from record to record.
        records_.back()[1] = amount;
    }
    for (const std::string& constant : constants) {
        for (const std::string& op : operators) {
            const std::string formula = "amount " + op + " " + constant;
            // 17 constants with 6 operators make 102 formulas, each run over 28 amounts with both
            // comparison settings. None contains a function call, so each must be decoded.
            EXPECT_TRUE(expect_same_results(code_of(formula), formula)) << formula;
        }
    }
}

// Bytes no compiler writes (a saved search or index from elsewhere): the same error codes.
TEST_F(PreparedFormulaTest, GivesTheEvaluatorsErrorsForDamagedBytes) {
    // Operands come before their operator in the code, so compiled pieces can be joined with
    // single bytes into sequences that are well formed up to a chosen point.
    const std::string amount = code_of("amount"), text = code_of("'a'"), one = code_of("1");
    const std::string division = code_of("amount / count");
    std::string deep;
    // One value more than the 20 that the value stack holds.
    for (int i = 0; i < 21; ++i) deep += one;
    // Strings with zero bytes are built with an explicit length, since a plain literal would end
    // at the first zero. The escapes are chosen with care too: \xF5 followed by a C, or \xF2
    // followed by abc, would take those letters as more hex digits, hence \x43 for C and the octal
    // \362. In the division case the type mismatch is plain before a record is read, but it must
    // not displace an error that the evaluator meets earlier in the code.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"N = C", amount + text + "\x72"},
        {"a zero divisor before a type mismatch", division + text + "\x90"},
        {"no operands", "\x72"},
        {"one operand for two", one + "\x50"},
        {"two values left", one + one},
        {"field 9 of 8", std::string("\xF5\x43\x00\x09", 4)},
        {"field 0", std::string("\xF5\x43\x00\x00", 4)},
        {"type letter X", std::string("\xF5X\x00\x01", 4)},
        {"a field read as N", std::string("\xF5N\x00\x01", 4)},
        {"a number cut short", std::string("\xF3\x00\x01", 3)},
        {"a date cut short", std::string("\xF4\x01", 2)},
        {"a field cut short", std::string("\xF5\x43\x00", 3)},
        {"an unknown byte", std::string("\x01", 1)},
        {"a call without its index", std::string("\xD0", 1)},
        {"a text without its end", std::string("\362abc", 4)},
        {"21 values", deep},
        {"nothing", ""},
    };
    // Whether the code was decoded does not matter here, only that both ways end alike.
    for (const auto& [what, code] : cases) expect_same_results(code, what);
}

// The codes are written out here, not taken from the evaluator, so a change that both ways share
// is noticed as well.
TEST_F(PreparedFormulaTest, MeetsTheRecordsErrorsWhereTheEvaluatorDoes) {
    struct Case {
        std::string formula;
        std::size_t record;  // 0-based
        int error;
    };
    // In record 2 AMOUNT is 1E999, so reading it overflows before the division by a zero COUNT is
    // reached; 1 / count has no such operand and reports the zero divisor as illegal arguments.
    // Record 3 has a COUNT of 3 and an AMOUNT of -0.00, so the division succeeds. 2^1024 is just
    // past the largest double, and the COUNT of -7 in record 0 has no real square root.
    const std::vector<Case> cases = {
        {"amount > 1", 2, eval_error::kOverflow},  // 1E999
        {"paid .OR. amount / count > 0", 2, eval_error::kOverflow},
        {"count = 0 .OR. amount / count > 1", 3, 0},
        {"paid .OR. 1 / count > 0", 2, eval_error::kIllegalArguments},
        {"2 ^ 1024", 0, eval_error::kOverflow},
        {"count ^ 0.5", 0, eval_error::kIllegalArguments},
    };
    for (const Case& c : cases) {
        // Prepared before the record is loaded, so the error has to come from evaluation.
        const PreparedFormula prepared(code_of(c.formula), env_);
        values_ = records_[c.record];
        env_.values = values_;
        EvalResult result;
        EXPECT_EQ(prepared.evaluate(env_, result), c.error) << c.formula;
    }
}

// Fields read from the record image in place: the evaluator's results, over whole records and
// records cut short within a field and before it.
TEST_F(PreparedFormulaTest, ReadsARecordImageAsTheEvaluatorReadsItsFields) {
    ImageEnvironment image;
    image.lay_out(fields_);
    std::vector<std::string> records;
    for (const std::vector<std::string>& values : records_) {
        const std::string record = ImageEnvironment::packed(fields_, values);
        // A full record has 54 bytes: NAME takes 0 to 9 and AMOUNT 10 to 17. Cut at 14, AMOUNT
        // keeps 4 of its 8 characters; at 10 it is missing while NAME is whole; at 3 NAME itself
        // is cut, and at 0 nothing is left. The offsets stay those of a full record, so they may
        // point past the end of the bytes.
        for (const std::size_t size :
             {record.size(), std::size_t{14}, std::size_t{10}, std::size_t{3}, std::size_t{0}})
            records.push_back(record.substr(0, size));
    }
    const std::vector<std::string> formulas = {
        "amount > 100",
        "amount = 123.45 .AND. name = 'Sm'",
        "amount >= 0 .AND. name = 'S' .AND. paid",
        "name = 'S' .OR. paid",
        "count <= -7 .OR. count > 2",
        "born > empty",
        "notes = notes",
        "name + short",
        "short - name",
        "amount * count",
        "-amount",
        "'mi' $ name",
        "born - 1",
    };
    for (const std::string& formula : formulas) {
        const std::string code = code_of(formula);
        // Prepared once, while the image is still empty or holds the last record of the previous
        // formula. Each assignment below may move the bytes, so the record's address and size have
        // to be fetched anew on each evaluation.
        const PreparedFormula prepared(code, image);
        EXPECT_TRUE(prepared.decoded()) << formula;
        for (const std::string& record : records) {
            image.record = record;
            const std::string where = formula + " on \"" + record + '"';
            // The evaluator gets the same bytes, since this environment's field texts are cut from
            // the record image as well.
            const EvalResult want = evaluate_formula(code, image);
            EvalResult got;
            EXPECT_EQ(prepared.evaluate(image, got), want.error) << where;
            EXPECT_EQ(got.type, want.type) << where;
            EXPECT_EQ(got.text, want.text) << where;
            EXPECT_EQ(got.number, want.number) << where;
            bool holds = false;
            char type = 0;
            EXPECT_EQ(prepared.test(image, &holds, &type), want.error) << where;
            if (want.type == 'L') {
                EXPECT_EQ(holds, want.number != 0) << where;
            }
        }
    }
}

}  // namespace
}  // namespace qb::expr::testing

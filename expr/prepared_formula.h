// A compiled formula decoded once for a run over many records of one field table (a search run):
// its op bytes become a tree of steps whose types, decimals and field positions are settled
// before the first record, so a record costs only reading its fields and the operations
// themselves.  The results are those of evaluate_formula, errors included, for every record:
//
//   - a formula the tree does not take (function calls, or bytes the evaluator refuses whatever
//     the record holds: a type mismatch, a bad field, a stack error, an illegal op code) is run
//     by evaluate_formula itself;
//   - the errors that depend on the record (a numeric field too large, division by zero, an
//     overflow) arise in the same order as the evaluator meets them;
//   - .AND. and .OR. skip their second operand only when it cannot give an error, so skipping it
//     changes nothing but the time taken.
//
// Valid while the field table the formula was prepared against stays the same (field count,
// types, widths, decimals).  Not for use from two threads at once (it keeps scratch texts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/environment.h"
#include "expr/evaluator.h"

namespace qb::expr {

class PreparedFormula {
  public:
    PreparedFormula(std::string_view code, const FormulaEnvironment& env,
                    const EvalOptions& options = {});
    PreparedFormula(const PreparedFormula&) = delete;
    PreparedFormula& operator=(const PreparedFormula&) = delete;

    // The same as evaluate_formula(code, env, result, options) for env's current record.
    int evaluate(const FormulaEnvironment& env, EvalResult& result) const;

    // The same for a formula whose truth is all that is wanted (a search): the error, the
    // result's type in *type and, when that is L, its truth in *holds; no result text is made.
    int test(const FormulaEnvironment& env, bool* holds, char* type) const;

    // False when every record runs through evaluate_formula (see above).
    bool decoded() const { return !steps_.empty(); }

  private:
    struct Step {
        enum class Kind : std::uint8_t { constant, field, unary, binary };
        Kind kind = Kind::constant;
        std::uint8_t op = 0;    // the operator byte (unary, binary)
        char type = 0;          // the type of the value the step gives
        char operand_type = 0;  // binary: the type of both operands' first
        int decimals = 0;
        int left = -1, right = -1;  // operand steps
        int field = 0;              // field number
        std::size_t width = 0;      // a field's width, at most the longest text
        bool may_fail = false;      // this step or one below it can give an error
        double number = 0;          // a numeric, date or logical constant
        std::string text;           // a text constant
    };
    struct Slot {
        double number = 0;
        std::string_view text;
    };
    // What one instruction does; the comparisons and joins come apart by operand type.
    enum class Code : std::uint8_t {
        skip_unless_true,
        skip_if_true,
        numeric_field,
        date_field,
        logical_field,
        text_field,
        logical_not,
        negate,
        logical_or,
        logical_and,
        found_in,
        number_greater,
        number_less,
        number_equal,
        number_not_equal,
        number_greater_equal,
        number_less_equal,
        text_greater,
        text_less,
        text_equal,
        text_not_equal,
        text_greater_equal,
        text_less_equal,
        join,
        join_trimmed,
        add,
        subtract,
        multiply,
        divide,
        power,
        number_field_compare,  // a field (a) against a constant (b)
        scaled_field_compare,  // a numeric field against a constant, in whole units (below)
        text_field_compare,
    };
    // A constant c seen from a numeric field's plain text (mantissa m, `places` digits after the
    // full stop, value m / 10^places rounded to a double): for each number of places, the whole
    // number n nearest c x 10^places and how the text of n compares with c.  Where the doubles
    // next to c are closer to it than 10^-places / 2, no text but n's can round to c, so any
    // other m compares with c as it does with n: no division is made.
    struct ScaledConstant {
        std::int64_t nearest[16] = {};
        std::int8_t sign_at_nearest[16] = {};
        std::uint16_t usable = 0;  // bit p: the entries for p places may be used
    };
    struct Instruction {
        Code code;
        std::uint8_t op;         // the operator byte
        int out;                 // the step whose slot receives the result
        int a, b;                // the operands' steps
        int target;              // a skip: the instruction after the operator's; a scaled
                                 // comparison: its constant in scaled_
        std::uint8_t signs = 0;  // a comparison of a field: signs_that_hold(op)
        bool then_test = false;  // a comparison of a field: it makes the test that follows
    };

    // Where one run takes its field texts from: the record image when the environment has one.
    struct Fields {
        const FormulaEnvironment& env;
        RecordImage image;
        std::string_view text(const Step& s) const {
            return (image.bytes != nullptr ? image.field(s.field) : env.field_text(s.field))
                .substr(0, s.width);
        }
    };

    bool decode(std::string_view code, const FormulaEnvironment& env);
    void lay_out();
    static Code code_of(const Step& s);
    int execute(const FormulaEnvironment& env) const;
    void take_test(std::size_t* pc, double value) const;
    static int read_number(const Step& s, const Fields& fields, double* value);
    static ScaledConstant scaled(double constant);
    int compare_field(const Instruction& in, const Fields& fields, double constant,
                      int* sign) const;
    std::string_view read_text(int index, const Step& s, const Fields& fields) const;

    std::string code_;
    EvalOptions options_;
    std::vector<Step> steps_;  // the last one is the formula's result
    std::vector<Instruction> program_;
    std::vector<ScaledConstant> scaled_;
    // One value and one text buffer a step (a padded field, a joined text): the texts of
    // constants are views into steps_, so a prepared formula is neither copied nor moved.
    mutable std::vector<Slot> slots_;
    mutable std::vector<std::string> scratch_;
    mutable EvalResult fallback_;  // test() of a formula that is not decoded
};

}  // namespace qb::expr

/*
 * Turns a formula's op bytes into a linear program once, then runs that program against each
 * record. The constructor has decode() build steps_ in postfix order, operands before their
 * operator, and lay_out() then turns the steps into instructions with jumps and fused comparisons.
 * Both test() and evaluate() call execute(), which passes values between instructions through
 * slots_, one slot a step, and read the result from the last slot. An empty steps_ is the sign
 * that decoding failed, and both then hand the stored code to evaluate_formula. Running changes
 * slots_ and scratch_ even though the methods are const, so a text result must be copied before
 * the next run.
 */
#include "expr/prepared_formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "expr/comparison.h"
#include "expr/dates.h"
#include "expr/formula_errors.h"
#include "expr/function_table.h"
#include "expr/mbf.h"
#include "expr/number_text.h"
#include "expr/opcodes.h"
#include "expr/value.h"

namespace qb::expr {
namespace {

// Relies on the comparison op codes being one unbroken range from kGreater to kLessEqual; an op
// code put between them would be treated as a comparison.
bool is_comparison(std::uint8_t op_byte) {
    return op_byte >= op::kGreater && op_byte <= op::kLessEqual;
}

bool is_text(char type) {
    return type == 'C' || type == 'M';
}

// An arithmetic result may be undefined or infinite, which the evaluator reports.
int checked(double value, double* out) {
    // On either error *out keeps its old value. NaN comes, for instance, from a negative base
    // raised to a fractional power, infinity from a product beyond the range of a double.
    if (std::isnan(value)) return eval_error::kIllegalArguments;
    if (std::isinf(value)) return eval_error::kOverflow;
    *out = value;
    return 0;
}

}  // namespace

PreparedFormula::PreparedFormula(std::string_view code, const FormulaEnvironment& env,
                                 const EvalOptions& options)
    : code_(code), options_(options) {
    // A decoding that stops halfway leaves the steps made so far. They must go, because an empty
    // steps_ is what sends test() and evaluate() to evaluate_formula.
    if (!decode(code_, env)) steps_.clear();
    // One buffer a step, sized once and not resized later: slots hold views into these strings,
    // and moving the strings could leave those views dangling.
    scratch_.resize(steps_.size());
    lay_out();
}

// Walks the op bytes as the evaluator does, with types in place of values.  Whatever the
// evaluator would refuse for every record ends the decoding (the evaluator then runs), so a
// decoded formula meets only the errors that depend on the record.
bool PreparedFormula::decode(std::string_view code, const FormulaEnvironment& env) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
    const std::size_t length = code.size();
    if (length == 0) return false;
    // Holds indexes into steps_, not pointers, since steps_ may reallocate as it grows. The top of
    // the stack is the step decoded last.
    std::vector<int> stack;
    std::size_t pos = 0;
    const auto push = [&](Step step) {
        steps_.push_back(std::move(step));
        stack.push_back(static_cast<int>(steps_.size() - 1));
    };
    while (pos < length) {
        const std::uint8_t op_byte = bytes[pos++];
        // The capacity is checked before an operand is pushed. Operators need no such check, as
        // they replace their operands with one result and so do not deepen the stack.
        const bool pushes = op_byte >= op::kFalse && op_byte <= op::kField;
        if (pushes && stack.size() + 1 > static_cast<std::size_t>(kValueStackCapacity))
            return false;
        Step step;
        switch (op_byte) {
            case op::kFalse:
            case op::kTrue:
                step.type = 'L';
                step.number = op_byte == op::kTrue ? 1 : 0;
                push(std::move(step));
                break;
            case op::kText: {
                // The text runs to a zero byte or to the end of the code. A text longer than
                // kMaxText is cut, but pos still moves past all of it, so the next op byte is
                // found in the right place.
                std::size_t end = pos;
                while (end < length && bytes[end] != 0) ++end;
                step.type = 'C';
                step.text = code.substr(pos, std::min(end - pos, kMaxText));
                push(std::move(step));
                pos = end < length ? end + 1 : end;
                break;
            }
            case op::kNumber:
                // The record sizes count the op byte, which has already been consumed, hence the -
                // 1. One byte of decimals comes before the number itself.
                if (length - pos < kNumberRecordSize - 1) return false;
                step.type = 'N';
                step.decimals = bytes[pos];
                step.number = decode_mbf(code.substr(pos + 1));
                push(std::move(step));
                pos += kNumberRecordSize - 1;
                break;
            case op::kDate:
                if (length - pos < kDateRecordSize - 1) return false;
                step.type = 'D';
                // Unlike a number record, a date has no decimals byte, so its value starts at pos.
                step.number = decode_mbf(code.substr(pos));
                push(std::move(step));
                pos += kDateRecordSize - 1;
                break;
            case op::kField: {
                if (length - pos < kFieldRecordSize - 1) return false;
                // The type comes from the formula's own bytes, while width and decimals come from
                // the field table. The byte between type and field number is not read.
                const char type = static_cast<char>(bytes[pos]);
                const int number = bytes[pos + 2];
                pos += kFieldRecordSize - 1;
                // Field numbers start at 1; the check has to come before env.field() is asked for
                // the definition.
                if (number < 1 || number > env.field_count()) return false;
                if (std::string_view("CNDLM").find(type) == std::string_view::npos) return false;
                const FieldDef& def = env.field(number);
                step.kind = Step::Kind::field;
                step.type = type;
                step.field = number;
                // The cap keeps a field's text within kMaxText, which the joins in execute() count
                // on.
                step.width = std::min<std::size_t>(def.width, kMaxText);
                step.decimals = type == 'N' ? def.decimals : 0;
                step.may_fail = type == 'N';  // a number too large for a double
                push(std::move(step));
                break;
            }
            default: {  // function calls (kCall) are no operator: left to the evaluator
                const OperatorInfo* info = find_operator(op_byte);
                // Too few operands on the stack ends the decoding here, which also makes the
                // stack.back() calls below valid.
                if (info == nullptr || stack.size() < info->operands) return false;
                step.op = op_byte;
                if (info->operands == 1) {
                    // This reference points into steps_, so everything needed from it is read
                    // before the push_back below, which may move the steps.
                    const Step& a = steps_[static_cast<std::size_t>(stack.back())];
                    if (operator_result_type(info->rule, a.type, 0) == 0) return false;
                    step.kind = Step::Kind::unary;
                    step.left = stack.back();
                    step.type = a.type;  // L for .NOT., N for unary minus
                    step.decimals = info->rule == OperatorRule::negate ? a.decimals : 0;
                    step.may_fail = a.may_fail;
                    // The result takes the operand's place on the stack. The index is taken before
                    // the push, when size() is exactly the place the new step will get.
                    stack.back() = static_cast<int>(steps_.size());
                    steps_.push_back(std::move(step));
                    break;
                }
                // The second operand was pushed last, so it is on top; the first one stays on the
                // stack until the result replaces it.
                const int right = stack.back();
                stack.pop_back();
                const Step& a = steps_[static_cast<std::size_t>(stack.back())];
                const Step& b = steps_[static_cast<std::size_t>(right)];
                const char type = operator_result_type(info->rule, a.type, b.type);
                if (type == 0) return false;
                step.kind = Step::Kind::binary;
                step.left = stack.back();
                step.right = right;
                step.type = type;
                // A comparison's own type no longer tells what was compared, so the first
                // operand's type is kept for code_of() to choose between text and number
                // instructions.
                step.operand_type = a.type;
                const bool arithmetic = info->rule == OperatorRule::plus ||
                                        info->rule == OperatorRule::minus ||
                                        info->rule == OperatorRule::arithmetic;
                const bool joins = arithmetic && type == 'C';
                // The larger count of the two is kept for every numeric operation: operands with 2
                // and 0 decimals give 2, in a product or a quotient as well.
                step.decimals =
                    arithmetic && !joins && type == 'N' ? std::max(a.decimals, b.decimals) : 0;
                // Arithmetic can overflow or be undefined, while joins and comparisons add no
                // error of their own and only pass on what their operands may do. lay_out() uses
                // this to decide which operands may be skipped.
                step.may_fail = a.may_fail || b.may_fail || (arithmetic && !joins);
                stack.back() = static_cast<int>(steps_.size());
                steps_.push_back(std::move(step));
            }
        }
    }
    // Exactly one value must be left, and it must be the last step, because the callers take the
    // result from steps_.back() and slots_.back().
    return stack.size() == 1 && stack.front() == static_cast<int>(steps_.size()) - 1;
}

// The steps in the evaluator's order, constants left out (their slots hold them from the start).
// Where an .AND. or .OR. may skip its second operand, a test comes first, just before that
// operand's steps, and jumps past the operator when the first operand decides.
void PreparedFormula::lay_out() {
    // Appends to program_ and scaled_ without clearing them, so it is meant to run once, after
    // decode(). With no steps it does nothing.
    const std::size_t count = steps_.size();
    std::vector<int> begins(count);  // the first step of each step's operands
    slots_.assign(count, Slot{});
    // Operands have lower indexes than their operator, so begins of the left operand is already
    // known. Constant slots are filled here for good: no instruction writes to them, and their
    // texts are views into steps_, which must not change from now on.
    for (std::size_t i = 0; i < count; ++i) {
        const Step& s = steps_[i];
        const bool leaf = s.kind == Step::Kind::constant || s.kind == Step::Kind::field;
        begins[i] = leaf ? static_cast<int>(i) : begins[static_cast<std::size_t>(s.left)];
        if (s.kind == Step::Kind::constant) slots_[i] = {s.number, s.text};
    }
    // Which steps a skipping test stands before: test_before[b] = the operator's step.
    std::vector<int> test_before(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const Step& s = steps_[i];
        const bool logical = s.kind == Step::Kind::binary && (s.op == op::kAnd || s.op == op::kOr);
        // Reading a numeric field may fail, so in A .AND. N > 5 the second operand gets no test
        // and is read for every record, which keeps its error visible.
        if (logical && !steps_[static_cast<std::size_t>(s.right)].may_fail)
            test_before[static_cast<std::size_t>(begins[static_cast<std::size_t>(s.right)])] =
                static_cast<int>(i);
    }
    // A comparison of a field with a constant reads the field itself: one instruction for three
    // steps, which follow one another (field, constant, comparison).
    std::vector<bool> fused(count, false);
    // Only the order field, constant is fused. With the constant first, as in 5 < N, the field is
    // loaded by its own instruction and an ordinary comparison follows.
    for (std::size_t i = 2; i < count; ++i) {
        const Step& s = steps_[i];
        if (s.kind == Step::Kind::binary && is_comparison(s.op) &&
            s.left == static_cast<int>(i) - 2 && s.right == static_cast<int>(i) - 1 &&
            steps_[i - 2].kind == Step::Kind::field && steps_[i - 1].kind == Step::Kind::constant)
            fused[i] = fused[i - 2] = true;
    }
    std::vector<int> position(count, 0);  // where each step's instruction is
    std::vector<std::size_t> tests;       // instructions whose target is still to be set
    for (std::size_t i = 0; i < count; ++i) {
        // A step begins the second operand of one operator at most: that operand's first step
        // comes after all of the operator's first operand, which no other second operand does.
        if (const int owner = test_before[i]; owner >= 0) {
            // The test writes to the operator's slot and looks at the first operand's. Its target
            // stays 0 for now, since the operator's instruction does not exist yet.
            const Step& s = steps_[static_cast<std::size_t>(owner)];
            tests.push_back(program_.size());
            program_.push_back({s.op == op::kAnd ? Code::skip_unless_true : Code::skip_if_true,
                                s.op, owner, s.left, 0, 0});
        }
        const Step& s = steps_[i];
        // Set after any test has been added, so it names the step's own instruction. A step
        // without one gets the place of the next instruction to be added.
        position[i] = static_cast<int>(program_.size());
        // A formula that is one constant therefore has an empty program: execute() returns at once
        // and the result is already in the last slot.
        if (s.kind == Step::Kind::constant || (fused[i] && s.kind == Step::Kind::field)) continue;
        Code code = code_of(s);
        int constant = 0;
        // Numeric fields get a table of scaled constants, and constant becomes its index in
        // scaled_. Date and logical fields are compared as plain doubles instead.
        if (fused[i]) {
            code = is_text(s.operand_type) ? Code::text_field_compare : Code::number_field_compare;
            if (code == Code::number_field_compare && steps_[i - 2].type == 'N') {
                code = Code::scaled_field_compare;
                constant = static_cast<int>(scaled_.size());
                scaled_.push_back(scaled(steps_[i - 1].number));
            }
        }
        // An operand a step does not have is read as slot 0, and not used.
        program_.push_back(
            {code, s.op, static_cast<int>(i), std::max(s.left, 0), std::max(s.right, 0), constant});
        if (fused[i]) program_.back().signs = signs_that_hold(s.op);
    }
    // For N > 5 .AND. C = "x" the program is 0 the comparison of N, 1 the test, 2 the comparison
    // of C, 3 the .AND.; the test's target is 3 + 1 = 4, the end of the program, so a target may
    // equal program_.size().
    for (const std::size_t t : tests) {
        Instruction& test = program_[t];
        test.target = position[static_cast<std::size_t>(test.out)] + 1;
    }
    // A test that lands on a test of the same kind of the value it decides jumps on at once
    // (A .AND. B .AND. C: a false A decides both): the value in between is read by nothing else.
    for (auto t = tests.rbegin(); t != tests.rend(); ++t) {
        Instruction& test = program_[*t];
        const auto target = static_cast<std::size_t>(test.target);
        if (target < program_.size() && program_[target].code == test.code &&
            program_[target].a == test.out) {
            test.out = program_[target].out;
            test.target = program_[target].target;
        }
    }
    // A comparison of a field whose value a test looks at next makes that test itself.
    for (std::size_t k = 0; k + 1 < program_.size(); ++k) {
        Instruction& in = program_[k];
        const Instruction& next = program_[k + 1];
        const bool comparison = in.code == Code::number_field_compare ||
                                in.code == Code::scaled_field_compare ||
                                in.code == Code::text_field_compare;
        const bool test = next.code == Code::skip_unless_true || next.code == Code::skip_if_true;
        // The check on next.a matters: constants have no instruction, so a test that looks at a
        // constant can come right after a comparison it has nothing to do with.
        in.then_test = comparison && test && next.a == in.out;
    }
}

// The test after a comparison (then_test), made with the comparison's value: where it decides, the
// value it leaves and the jump; otherwise on past the test.
inline void PreparedFormula::take_test(std::size_t* pc, double value) const {
    // The test stays in the program as an instruction of its own; the comparison reads its out and
    // target from there. The loop in execute() adds 1 to pc afterwards, so a jump stores target -
    // 1, and a single increment here is enough to pass over the test.
    const Instruction& test = program_[*pc + 1];
    const bool and_test = test.code == Code::skip_unless_true;
    if (and_test ? value == 0 : value != 0) {
        slots_[static_cast<std::size_t>(test.out)].number = and_test ? 0 : 1;
        *pc = static_cast<std::size_t>(test.target) - 1;
    } else {
        ++*pc;
    }
}

// Not meant for constants, which get no instruction. The default branches stand for the cases left
// over: character and memo fields in the first switch, the power operator in the second.
PreparedFormula::Code PreparedFormula::code_of(const Step& s) {
    if (s.kind == Step::Kind::field) {
        switch (s.type) {
            case 'N':
                return Code::numeric_field;
            case 'D':
                return Code::date_field;
            case 'L':
                return Code::logical_field;
            default:
                return Code::text_field;
        }
    }
    if (s.kind == Step::Kind::unary) return s.op == op::kNot ? Code::logical_not : Code::negate;
    // Date and logical operands count as numbers here, since their slots hold doubles.
    const bool text = is_text(s.operand_type);
    switch (s.op) {
        case op::kOr:
            return Code::logical_or;
        case op::kAnd:
            return Code::logical_and;
        case op::kFoundIn:
            return Code::found_in;
        case op::kGreater:
            return text ? Code::text_greater : Code::number_greater;
        case op::kLess:
            return text ? Code::text_less : Code::number_less;
        case op::kEqual:
            return text ? Code::text_equal : Code::number_equal;
        case op::kNotEqual:
            return text ? Code::text_not_equal : Code::number_not_equal;
        case op::kGreaterEqual:
            return text ? Code::text_greater_equal : Code::number_greater_equal;
        case op::kLessEqual:
            return text ? Code::text_less_equal : Code::number_less_equal;
        case op::kPlus:
            return s.type == 'C' ? Code::join : Code::add;
        case op::kMinus:
            return s.type == 'C' ? Code::join_trimmed : Code::subtract;
        case op::kMultiply:
            return Code::multiply;
        case op::kDivide:
            return Code::divide;
        default:
            return Code::power;
    }
}

namespace {

double truth(bool holds) {
    return holds ? 1 : 0;
}

}  // namespace

// A numeric, date or logical field's value; an error when a number is too large for a double.
inline int PreparedFormula::read_number(const Step& s, const Fields& fields, double* value) {
    // The text is already cut to the field's width. On an overflow *value is left as it was.
    const std::string_view raw = fields.text(s);
    switch (s.type) {
        case 'N':
            if (const std::optional<double> n = leading_number(raw)) {
                *value = *n;
                return 0;
            }
            return eval_error::kOverflow;
        case 'D':
            *value = day_number_from_text(raw);
            return 0;
        default: {
            // An empty text reads as a blank, and whatever is not T, t, Y or y gives false.
            const char c = raw.empty() ? ' ' : raw[0];
            *value = truth(c == 'T' || c == 't' || c == 'Y' || c == 'y');
            return 0;
        }
    }
}

// A constant that is not finite gets no usable places, so its comparisons all go through
// read_number().
PreparedFormula::ScaledConstant PreparedFormula::scaled(double constant) {
    ScaledConstant c;
    if (!std::isfinite(constant)) return c;
    // The wider of the two gaps between c and the doubles next to it.
    const double gap = std::nextafter(std::fabs(constant), INFINITY) - std::fabs(constant);
    // kFastDigits has to stay below 16, the length of both arrays and the number of bits in
    // usable.
    for (int places = 0; places <= detail::kFastDigits; ++places) {
        const double ten = detail::kExactTens[places];
        const double whole = constant * ten;  // within a quarter of c x 10^places below 2^52
        // For 1000000 the gap is about 1.16e-10: at 9 places that is 0.116 units and the entry may
        // be used, at 10 places it is 1.16 and the entry is left out. Infinite products or gaps
        // fail these tests too.
        if (!(std::fabs(whole) < 0x1p52) || !(gap * ten < 0.5)) continue;
        const auto nearest = static_cast<std::int64_t>(std::round(whole));
        const double magnitude = static_cast<double>(nearest < 0 ? -nearest : nearest) / ten;
        const double value = nearest < 0 ? -magnitude : magnitude;
        c.nearest[places] = nearest;
        // For the constant 2.5 at 0 places, 2.5 rounds to 3 and the sign is 1, so a field holding
        // 3 is greater and one holding 2 is less. At 1 place the nearest is 25 and the sign is 0.
        c.sign_at_nearest[places] = static_cast<std::int8_t>(compare_numbers(value, constant));
        c.usable = static_cast<std::uint16_t>(c.usable | 1u << places);
    }
    return c;
}

// A numeric field against a constant: in *sign the sign of field - constant, as reading the field
// as a double and comparing would give it; the error of reading the field.
inline int PreparedFormula::compare_field(const Instruction& in, const Fields& fields,
                                          double constant, int* sign) const {
    const Step& s = steps_[static_cast<std::size_t>(in.a)];
    // In this instruction target is an index into scaled_, not a jump.
    const ScaledConstant& c = scaled_[static_cast<std::size_t>(in.target)];
    const std::string_view raw = fields.text(s);
    PlainDecimal d;
    // Against 2.5, the text 2.50 has mantissa 250 and 2 places, which equals nearest[2] and gives
    // 0; 2.4 has 24 against 25 and gives -1. Text that is not a plain decimal, or has a number of
    // places without an entry, takes the slower path below.
    if (read_plain_decimal(raw, &d) && (c.usable >> d.fraction & 1u) != 0) {
        const auto magnitude = static_cast<std::int64_t>(d.mantissa);
        const std::int64_t value = d.negative ? -magnitude : magnitude;
        const std::int64_t nearest = c.nearest[d.fraction];
        *sign = value == nearest ? c.sign_at_nearest[d.fraction] : (value < nearest ? -1 : 1);
        return 0;
    }
    // Only this path can report an error, when the number is too large for a double.
    double value = 0;
    if (const int error = read_number(s, fields, &value)) return error;
    *sign = compare_numbers(value, constant);
    return 0;
}

// A character or memo field's text at its width.
inline std::string_view PreparedFormula::read_text(int index, const Step& s,
                                                   const Fields& fields) const {
    const std::string_view raw = fields.text(s);
    // The text cannot be longer than the width, so a different size means a shorter one. The view
    // returned here points into the record's own data and holds only while that record is current.
    if (raw.size() == s.width) return raw;
    // A record cut short: blanks make up the width.
    std::string& padded = scratch_[static_cast<std::size_t>(index)];
    // The buffer belongs to the field's step, also when a fused comparison does the reading. With
    // width 5, AB becomes AB and three blanks.
    padded.assign(raw);
    padded.resize(s.width, ' ');
    return padded;
}

int PreparedFormula::execute(const FormulaEnvironment& env) const {
    // The record image is fetched once a run, so all fields of the run come from the same source.
    const Fields fields{env, env.record_image()};
    Slot* const slots = slots_.data();
    const Instruction* const program = program_.data();
    const std::size_t end = program_.size();
    const bool exact = options_.exact_comparison;
    for (std::size_t pc = 0; pc < end; ++pc) {
        const Instruction& in = program[pc];
        Slot& out = slots[in.out];
        switch (in.code) {
            case Code::skip_unless_true:  // .AND.: a false first operand decides
                if (slots[in.a].number == 0) {
                    out.number = 0;
                    // The loop's own increment brings pc to the target. The jump also passes over
                    // the operator's instruction, which would otherwise overwrite the value just
                    // stored.
                    pc = static_cast<std::size_t>(in.target) - 1;
                }
                break;
            case Code::skip_if_true:  // .OR.: a true first operand decides
                if (slots[in.a].number != 0) {
                    out.number = 1;
                    pc = static_cast<std::size_t>(in.target) - 1;
                }
                break;
            case Code::numeric_field:
            case Code::date_field:
            case Code::logical_field:
                // The value goes straight into the step's slot; an error ends the run, so the
                // first failing step in program order is the one reported.
                if (const int error =
                        read_number(steps_[static_cast<std::size_t>(in.out)], fields, &out.number))
                    return error;
                break;
            case Code::text_field:
                out.text = read_text(in.out, steps_[static_cast<std::size_t>(in.out)], fields);
                break;
            case Code::number_field_compare: {
                double value = 0;
                if (const int error =
                        read_number(steps_[static_cast<std::size_t>(in.a)], fields, &value))
                    return error;
                // signs says which outcomes of the comparison, less, equal or greater, make the
                // operator true, so one instruction serves all six operators.
                out.number = truth(holds_for(in.signs, compare_numbers(value, slots[in.b].number)));
                if (in.then_test) take_test(&pc, out.number);
                break;
            }
            case Code::scaled_field_compare: {
                int sign = 0;
                if (const int error = compare_field(in, fields, slots[in.b].number, &sign))
                    return error;
                out.number = truth(holds_for(in.signs, sign));
                if (in.then_test) take_test(&pc, out.number);
                break;
            }
            case Code::text_field_compare:
                out.number = truth(holds_for(
                    in.signs,
                    compare_texts(read_text(in.a, steps_[static_cast<std::size_t>(in.a)], fields),
                                  slots[in.b].text, exact)));
                if (in.then_test) take_test(&pc, out.number);
                break;
            case Code::logical_not:
                out.number = truth(slots[in.a].number == 0);
                break;
            case Code::negate:
                out.number = -slots[in.a].number;
                break;
            case Code::logical_or:
                // Reached when no test was laid out or when the test did not decide, so both slots
                // hold values of the current record.
                out.number = truth(slots[in.a].number != 0 || slots[in.b].number != 0);
                break;
            case Code::logical_and:
                out.number = truth(slots[in.a].number != 0 && slots[in.b].number != 0);
                break;
            case Code::found_in:
                // The first text is looked for in the second, with case and blanks counting. An
                // empty first text is found in any text.
                out.number =
                    truth(slots[in.b].text.find(slots[in.a].text) != std::string_view::npos);
                break;
            case Code::number_greater:
                out.number = truth(slots[in.a].number > slots[in.b].number);
                break;
            case Code::number_less:
                out.number = truth(slots[in.a].number < slots[in.b].number);
                break;
            case Code::number_equal:
                // Equal means neither less nor greater, and >= and <= below are likewise the
                // opposite of < and >.
                out.number = truth(!(slots[in.a].number < slots[in.b].number) &&
                                   !(slots[in.a].number > slots[in.b].number));
                break;
            case Code::number_not_equal:
                out.number = truth(slots[in.a].number < slots[in.b].number ||
                                   slots[in.a].number > slots[in.b].number);
                break;
            case Code::number_greater_equal:
                out.number = truth(!(slots[in.a].number < slots[in.b].number));
                break;
            case Code::number_less_equal:
                out.number = truth(!(slots[in.a].number > slots[in.b].number));
                break;
            case Code::text_greater:
                out.number = truth(compare_texts(slots[in.a].text, slots[in.b].text, exact) > 0);
                break;
            case Code::text_less:
                out.number = truth(compare_texts(slots[in.a].text, slots[in.b].text, exact) < 0);
                break;
            case Code::text_equal:
                out.number = truth(compare_texts(slots[in.a].text, slots[in.b].text, exact) == 0);
                break;
            case Code::text_not_equal:
                out.number = truth(compare_texts(slots[in.a].text, slots[in.b].text, exact) != 0);
                break;
            case Code::text_greater_equal:
                out.number = truth(compare_texts(slots[in.a].text, slots[in.b].text, exact) >= 0);
                break;
            case Code::text_less_equal:
                out.number = truth(compare_texts(slots[in.a].text, slots[in.b].text, exact) <= 0);
                break;
            case Code::join:
            case Code::join_trimmed: {  // - moves the first text's trailing blanks to the end
                // The joined text is built in this step's own buffer, so the operands, which live
                // in other steps' buffers, in steps_ or in the record, are not overwritten while
                // being read.
                std::string& joined = scratch_[static_cast<std::size_t>(in.out)];
                std::string_view left = slots[in.a].text;
                if (in.code == Code::join_trimmed)
                    while (!left.empty() && static_cast<unsigned char>(left.back()) <= 32)
                        left.remove_suffix(1);
                joined.assign(left);
                // The subtraction cannot wrap around, because constants, fields and earlier joins
                // are all held to kMaxText. What does not fit is dropped from the second text.
                joined.append(slots[in.b].text.substr(0, kMaxText - joined.size()));
                out.text = joined;
                break;
            }
            case Code::add:
                if (const int error = checked(slots[in.a].number + slots[in.b].number, &out.number))
                    return error;
                break;
            case Code::subtract:
                if (const int error = checked(slots[in.a].number - slots[in.b].number, &out.number))
                    return error;
                break;
            case Code::multiply:
                if (const int error = checked(slots[in.a].number * slots[in.b].number, &out.number))
                    return error;
                break;
            case Code::divide:
                // Tested before dividing: 1 / 0 gives infinity, which checked() would report as an
                // overflow instead of illegal arguments.
                if (slots[in.b].number == 0) return eval_error::kIllegalArguments;
                if (const int error = checked(slots[in.a].number / slots[in.b].number, &out.number))
                    return error;
                break;
            case Code::power:
                // A negative base with a fractional exponent gives NaN and so illegal arguments; 0
                // to the power -1 gives infinity and so an overflow.
                if (const int error =
                        checked(std::pow(slots[in.a].number, slots[in.b].number), &out.number))
                    return error;
                break;
        }
    }
    return 0;
}

int PreparedFormula::test(const FormulaEnvironment& env, bool* holds, char* type) const {
    // On this path type and truth are taken from fallback_ whatever the error, while the decoded
    // path sets them to 0 and false on an error. Callers should look at the error first, and at
    // *holds only when the type is L.
    if (steps_.empty()) {
        const int error = evaluate_formula(code_, env, fallback_, options_);
        *type = fallback_.type;
        *holds = fallback_.number != 0;
        return error;
    }
    const int error = execute(env);
    *type = error == 0 ? steps_.back().type : 0;
    *holds = error == 0 && slots_.back().number != 0;
    return error;
}

int PreparedFormula::evaluate(const FormulaEnvironment& env, EvalResult& result) const {
    if (steps_.empty()) return evaluate_formula(code_, env, result, options_);
    // All result fields are reset before the run, so a failing record leaves type 0 and an empty
    // text, not the values of the record before.
    result.inversion_used = false;
    result.type = 0;
    result.decimals = 0;
    result.number = 0;
    result.text.clear();
    if (const int error = execute(env); error != 0) return result.error = error;
    const Step& s = steps_.back();
    const Slot& value = slots_.back();
    result.type = s.type;
    result.decimals = s.decimals;
    switch (s.type) {
        case 'C':
        case 'M':
            // The copy is needed: the slot's view may point into a scratch buffer or the record,
            // and both change with the next record.
            result.text.assign(value.text);
            break;
        case 'L':
            result.number = value.number;
            // A logical result is given twice, as 1 or 0 in number and as Y or N in text.
            result.text.push_back(value.number != 0 ? 'Y' : 'N');
            break;
        default:
            result.number = value.number == 0 ? 0.0 : value.number;  // -0 is plain 0
            append_mbf(result.text, value.number);
    }
    return result.error = 0;
}

}  // namespace qb::expr

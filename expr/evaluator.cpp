/*
 * Runs a compiled formula byte by byte over a fixed-size stack of values. Operand records push a
 * value, while operators and calls check the types of their operands and leave the result in the
 * lowest slot they used. The first error code ends the loop. The result is stored only when there
 * was no error and a single value remains on the stack.
 */
#include "expr/evaluator.h"

#include <array>
#include <cmath>

#include "expr/comparison.h"
#include "expr/dates.h"
#include "expr/formula_errors.h"
#include "expr/function_classes.h"
#include "expr/function_table.h"
#include "expr/functions.h"
#include "expr/mbf.h"
#include "expr/number_text.h"
#include "expr/opcodes.h"
#include "expr/value.h"

namespace qb::expr {

using namespace expr;

namespace {

// The type of a alone picks the comparison, because run_binary has already had the pair accepted
// by operator_result_type.
int compare_values(const Value& a, const Value& b, bool exact) {
    if (a.type == 'C' || a.type == 'M') return compare_texts(a.view(), b.view(), exact);
    return compare_numbers(a.number, b.number);
}

// A numeric result the MBF format and the callers can hold.
int checked_number(Value& a, double result, int decimals, char type) {
    // The value in a is untouched on failure. (-8)^0.5 is undefined and gives kIllegalArguments;
    // 10^400 is infinite and gives kOverflow.
    if (std::isnan(result)) return eval_error::kIllegalArguments;
    if (std::isinf(result)) return eval_error::kOverflow;
    a.type = type;
    a.number = result;
    a.decimals = static_cast<std::int16_t>(type == 'N' ? decimals : 0);
    return 0;
}

// With minus, trailing blanks and control characters of the left text are dropped before joining:
// "AB  " - "CD" is "ABCD". With plus they stay.
void join_texts(Value& a, const Value& b, bool trim_left_operand) {
    std::size_t length = a.length;
    if (trim_left_operand)
        while (length > 0 && static_cast<unsigned char>(a.text[length - 1]) <= 32) --length;
    // What does not fit in kMaxText is cut from the right operand without an error. The limit also
    // keeps the sum within the 8-bit length.
    std::size_t room = kMaxText - length;
    std::size_t take = std::min<std::size_t>(b.length, room);
    std::memcpy(a.text + length, b.text, take);
    a.length = static_cast<std::uint8_t>(length + take);
    a.decimals = 0;  // a joined text carries no decimals, whatever STR gave its parts
}

int run_arithmetic(std::uint8_t op_byte, Value& a, const Value& b, char result_type) {
    // The result shows as many decimals as the more precise operand, for products and quotients
    // too: 1.5 * 2.25 carries 2.
    int decimals = std::max(a.decimals, b.decimals);
    switch (op_byte) {
        case op::kPlus:
            return checked_number(a, a.number + b.number, decimals, result_type);
        case op::kMinus:
            return checked_number(a, a.number - b.number, decimals, result_type);
        case op::kMultiply:
            return checked_number(a, a.number * b.number, decimals, 'N');
        case op::kDivide:
            // Tested before dividing, since 1/0 would come out infinite and be reported as an
            // overflow instead.
            if (b.number == 0) return eval_error::kIllegalArguments;
            return checked_number(a, a.number / b.number, decimals, 'N');
        default:
            return checked_number(a, std::pow(a.number, b.number), decimals, 'N');
    }
}

// Runs a two-operand operator over a and b; the result replaces a.
int run_binary(const OperatorInfo& info, Value& a, const Value& b, bool exact) {
    // Must come before any operand is used: the cases below rely on the types being a permitted
    // pair.
    char result_type = operator_result_type(info.rule, a.type, b.type);
    if (result_type == 0) return eval_error::kTypeMismatch;
    switch (info.rule) {
        case OperatorRule::compare:
            a.set_logical(comparison_holds(info.byte, compare_values(a, b, exact)));
            return 0;
        case OperatorRule::found_in:
            // The left text is sought inside the right one; an empty left text is found in every
            // text.
            a.set_logical(b.view().find(a.view()) != std::string_view::npos);
            return 0;
        case OperatorRule::logical:
            // Both operands were evaluated before the operator byte was reached, so neither side's
            // errors are skipped by the value of the other.
            a.set_logical(info.byte == op::kAnd ? a.truth() && b.truth() : a.truth() || b.truth());
            return 0;
        default:
            if (result_type == 'C') {
                join_texts(a, b, info.byte == op::kMinus);
                return 0;
            }
            return run_arithmetic(info.byte, a, b, result_type);
    }
}

int run_unary(const OperatorInfo& info, Value& a) {
    // The 0 stands for the absent second operand.
    if (operator_result_type(info.rule, a.type, 0) == 0) return eval_error::kTypeMismatch;
    if (info.rule == OperatorRule::logical_not) {
        a.set_logical(!a.truth());
    } else {
        // Type and decimals stay as they were; a resulting -0 is tidied in store_result.
        a.number = -a.number;
    }
    return 0;
}

// The field's text padded with blanks or cut to its width, as the value of its type.
int fetch_field(char type, int number, const FormulaEnvironment& env, Value& v) {
    if (number < 1 || number > env.field_count()) return eval_error::kBadFieldFetch;
    const FieldDef& def = env.field(number);
    std::string_view raw = env.field_text(number);
    // The cap keeps the padding below inside the value's text buffer, however wide the field is
    // declared.
    std::size_t width = std::min<std::size_t>(def.width, kMaxText);
    raw = raw.substr(0, width);
    switch (type) {
        case 'C':
        case 'M':
            // set_text covers only the bytes present, so the padding, the full length and the type
            // letter have to follow it: "AB" in a field of width 5 becomes "AB" and three blanks.
            v.set_text(raw);
            std::memset(v.text + raw.size(), ' ', width - raw.size());
            v.length = static_cast<std::uint8_t>(width);
            v.type = type;
            return 0;
        case 'N': {
            std::optional<double> n = leading_number(raw);
            if (!n) return eval_error::kOverflow;
            v.set_number(*n, def.decimals);
            return 0;
        }
        case 'D':
            v.set_date(day_number_from_text(raw));
            return 0;
        case 'L': {
            // An empty text counts as a blank, which is false like every letter other than T and
            // Y.
            char c = raw.empty() ? ' ' : raw[0];
            v.set_logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
            return 0;
        }
        default:
            return eval_error::kTypeMismatch;
    }
}

// Arguments lie in consecutive slots, the first one lowest, and the result replaces the first.
// With top at 4 and three arguments, first is 2 and top ends at 2.
int call(int index, Value* stack, int& top, CallContext& context) {
    const FunctionClass* fc = class_of_function(index);
    if (fc == nullptr) return eval_error::kIllegalOpCode;
    if (top + 1 < fc->arguments) return eval_error::kStackEmpty;
    // Only a function without arguments makes the stack grow; it needs a free slot for its result.
    // Others reuse an argument's slot.
    if (fc->arguments == 0 && top + 1 >= kValueStackCapacity) return eval_error::kStackOverflow;
    int first = fc->arguments == 0 ? top + 1 : top + 1 - fc->arguments;
    // This array limits a function class to four arguments.
    char types[4];
    for (int i = 0; i < fc->arguments; ++i) types[i] = stack[first + i].type;
    if (function_result_type(*fc,
                             std::string_view(types, static_cast<std::size_t>(fc->arguments))) == 0)
        return eval_error::kTypeMismatch;
    int error = call_function(index, &stack[first], context);
    // Also done after a failed call; the caller's loop then stops, so the slot is not read.
    top = first;
    return error;
}

// Called only for a formula that ended without error. The text was cleared but keeps its buffer,
// which spares allocations when one result serves many records.
void store_result(const Value& v, EvalResult& result) {
    result.type = v.type;
    result.decimals = v.decimals;
    result.number = v.number == 0 ? 0.0 : v.number;  // -0 (from -0, INT(-0.5) ...) is plain 0
    result.text.clear();
    switch (v.type) {
        case 'C':
        case 'M':
            result.number = 0;
            result.text.assign(v.text, v.length);
            break;
        case 'L':
            result.text.push_back(v.truth() ? 'Y' : 'N');  // cleared above: no assign per record
            break;
        default:
            append_mbf(result.text, v.number);
    }
}

}  // namespace

// One loop over the op bytes, as one function: every operand record and operator is a case of
// the same switch, and the stack and position stay in locals across them.
int evaluate_formula(std::string_view code, const FormulaEnvironment& env, EvalResult& result,
                     const EvalOptions& options) {
    // Every field is reset first because callers reuse result, and a failed run must not show the
    // values of an earlier one.
    result.error = 0;
    result.inversion_used = false;
    result.type = 0;
    result.decimals = 0;
    result.number = 0;
    result.text.clear();
    if (code.empty()) return result.error = eval_error::kEmpty;

    std::array<Value, kValueStackCapacity> stack;
    // Index of the topmost value, so top + 1 is the number of values held.
    int top = -1;
    CallContext context{env, options};
    auto bytes = reinterpret_cast<const unsigned char*>(code.data());
    const std::size_t length = code.size();
    std::size_t pos = 0;
    int error = 0;

    while (error == 0 && pos < length) {
        std::uint8_t op_byte = bytes[pos++];
        // The operand codes form one unbroken range, so this single test guards every push below.
        // An operand code placed outside the range would need its own check.
        bool pushes = op_byte >= op::kFalse && op_byte <= op::kField;
        if (pushes && top + 1 >= kValueStackCapacity) {
            error = eval_error::kStackOverflow;
            break;
        }
        switch (op_byte) {
            case op::kFalse:
            case op::kTrue:
                stack[++top].set_logical(op_byte == op::kTrue);
                break;
            case op::kText: {
                // A zero byte ends the constant. Without one it runs to the end of the code, and
                // pos stops there rather than beyond.
                std::size_t end = pos;
                while (end < length && bytes[end] != 0) ++end;
                stack[++top].set_text(code.substr(pos, end - pos));
                pos = end < length ? end + 1 : end;
                break;
            }
            case op::kNumber:
                // pos is already past the op byte, hence the minus 1. Subtracting pos from length
                // cannot wrap, as pos does not exceed length here.
                if (length - pos < kNumberRecordSize - 1) {
                    error = eval_error::kIllegalOpCode;
                    break;
                }
                // The record holds the count of decimals first, then the encoded number.
                stack[++top].set_number(decode_mbf(code.substr(pos + 1)), bytes[pos]);
                pos += kNumberRecordSize - 1;
                break;
            case op::kDate:
                if (length - pos < kDateRecordSize - 1) {
                    error = eval_error::kIllegalOpCode;
                    break;
                }
                stack[++top].set_date(decode_mbf(code.substr(pos)));
                pos += kDateRecordSize - 1;
                break;
            case op::kField:
                if (length - pos < kFieldRecordSize - 1) {
                    error = eval_error::kIllegalOpCode;
                    break;
                }
                // The value is built in the slot above the top, and top moves only on success. The
                // record's first byte is the type letter, its third the field number.
                error =
                    fetch_field(static_cast<char>(bytes[pos]), bytes[pos + 2], env, stack[top + 1]);
                if (error == 0) ++top;
                pos += kFieldRecordSize - 1;
                break;
            case op::kCall:
                if (pos >= length) {
                    error = eval_error::kIllegalOpCode;
                    break;
                }
                error = call(bytes[pos++], stack.data(), top, context);
                break;
            default: {
                const OperatorInfo* info = find_operator(op_byte);
                if (info == nullptr) {
                    error = eval_error::kIllegalOpCode;
                } else if (top + 1 < info->operands) {
                    error = eval_error::kStackEmpty;
                } else if (info->operands == 1) {
                    error = run_unary(*info, stack[top]);
                } else {
                    // Lowering top first makes the left operand's slot the result slot; the right
                    // operand is still readable just above it.
                    --top;
                    error = run_binary(*info, stack[top], stack[top + 1], options.exact_comparison);
                }
            }
        }
    }
    // Copied before the error checks, so it is reported even when the formula fails after INVERT
    // ran.
    result.inversion_used = context.inversion_used;
    // One value must remain: operands that no operator consumed are an error, not silently
    // dropped.
    if (error == 0 && top != 0) error = eval_error::kExtraOperands;
    if (error == 0) store_result(stack[0], result);
    return result.error = error;
}

// For single evaluations; loops over records do better with the overload above, which reuses the
// result's text buffer.
EvalResult evaluate_formula(std::string_view code, const FormulaEnvironment& env,
                            const EvalOptions& options) {
    EvalResult result;
    evaluate_formula(code, env, result, options);
    return result;
}

}  // namespace qb::expr

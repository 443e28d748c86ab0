/*
 * Translates a formula into postfix byte code in one pass from left to right. Operands go straight
 * to the output, while operators, function calls and open parentheses wait on a stack until
 * precedence, a comma, a closing parenthesis or the end of the text releases them. A second stack
 * follows the types of the pending values, so that type errors are found while compiling.
 * compile_formula cuts and prepares the text and runs a Compiler over it once; the first error
 * recorded stops the pass and is the one returned.
 */
#include "expr/compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "expr/formula_errors.h"
#include "expr/formula_text.h"
#include "expr/function_classes.h"
#include "expr/function_table.h"
#include "expr/mbf.h"
#include "expr/opcodes.h"
#include "records/session_record.h"

namespace qb::expr {

using namespace expr;

FormulaTables built_in_formula_tables() {
    return {function_name_list(), function_class_list(), kOperatorStackCapacity};
}

// Each table is replaced on its own: an empty list or a capacity of 0 or less keeps the built-in
// value for that part.
FormulaTables formula_tables_of(const ReadOnlyTables& tables) {
    FormulaTables built_in = built_in_formula_tables();
    FormulaTables result = built_in;
    if (!tables.function_names.empty()) result.function_names = tables.function_names.view();
    if (!tables.function_classes.empty()) result.function_classes = tables.function_classes.view();
    if (tables.operator_stack_capacity > 0)
        result.operator_stack_capacity = tables.operator_stack_capacity;
    return result;
}

namespace {

constexpr int kMaxOperatorStack = 64;
constexpr std::uint16_t kOpenMarker = 1;
constexpr int kMaxDecimals = 16;
// The evaluator holds kValueStackCapacity values, and at every point of a run it holds exactly
// the operands that are pending here, so more pending operands could never be evaluated.
constexpr int kPendingOperandLimit = std::min(kTypeStackCapacity, kValueStackCapacity);
constexpr std::size_t kMaxFunctionText = 10;  // a name of up to 9 characters and "("

// An operator-stack entry: an operator byte, the open-parenthesis marker, or a function entry
// (index x 256 + D0).  A function entry also keeps its argument count, taken when its
// parenthesis closes.
struct StackEntry {
    std::uint16_t code;
    int arguments;
};

// An operator byte alone never exceeds 0xFF, so a higher code with kCall in its low byte is a
// function. Function 10 is stored as 10 * 256 + kCall, and code >> 8 gives 10 back.
bool is_function_entry(std::uint16_t code) {
    return (code & 0xFF) == op::kCall && code > 0xFF;
}

// The open marker counts as 0, so pop_while_not_lower stops at it for an operator of any higher
// precedence, and what stands before a parenthesis waits until it closes.
int entry_precedence(std::uint16_t code) {
    return code == kOpenMarker ? 0 : precedence(static_cast<std::uint8_t>(code & 0xFF));
}

bool is_letter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Holds the state of a single compilation, so one object serves one call of run. Methods report
// trouble through fail and return normally, which is why callers test error_ before going on.
class Compiler {
  public:
    Compiler(std::string text, std::span<const FieldDef> fields, const FormulaTables& tables)
        : text_(std::move(text)), fields_(fields), tables_(tables) {
        // The capacity may come from outside tables; the clamp keeps it within the fixed array
        // operators_.
        operator_capacity_ = std::clamp(tables.operator_stack_capacity, 1, kMaxOperatorStack);
    }

    CompiledFormula run() {
        while (error_ == 0 && pos_ < text_.size()) step();
        if (error_ == 0) finish();
        CompiledFormula result;
        result.error = error_;
        // finish has made sure that at least one type is left, so the index is valid here. After
        // an error the code holds only what was written up to then.
        if (error_ == 0) result.type = types_[type_count_ - 1];
        result.code = std::move(out_);
        return result;
    }

  private:
    void step() {
        // Function names are tried first, since their letters would otherwise be read as a field
        // name.
        if (try_function_name()) return;
        char c = text_[pos_++];
        switch (c) {
            case '(':
                open_parenthesis();
                return;
            case ')':
                close_parenthesis();
                return;
            case ',':
                comma();
                return;
            case '+':
                if (operand_flag_) return place_operator(op::kPlus);
                // A plus where an operand is due is not taken as a sign. Stepping back leaves
                // read_operand at the '+', which starts neither a number nor a field name, so "+5"
                // ends in kNoOperand.
                --pos_;
                return read_operand();
            case '-':
                // With an operand just before it, as in A-5, the minus subtracts; at the start or
                // after "(", a comma or another operator it negates.
                return place_operator(operand_flag_ ? op::kMinus : op::kNegate);
            case '*':
                if (peek('*')) return ++pos_, place_operator(op::kPower);
                return place_operator(op::kMultiply);
            case '^':
                return place_operator(op::kPower);
            case '/':
                return place_operator(op::kDivide);
            case '$':
                return place_operator(op::kFoundIn);
            case '>':
                return place_operator(take('=') ? op::kGreaterEqual : op::kGreater);
            case '<':
                if (take('=')) return place_operator(op::kLessEqual);
                return place_operator(take('>') ? op::kNotEqual : op::kLess);
            case '=':
                return place_operator(op::kEqual);
            case '#':
                return place_operator(op::kNotEqual);
            case kLogicalMarker:
                return logical_word();
            case kConstantMarker:
                return logical_constant();
            default:
                if (closing_quote(c)) return text_constant(closing_quote(c));
                --pos_;
                return read_operand();
        }
    }

    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    bool take_word(std::string_view word) {
        if (std::string_view(text_).substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // A function name is matched only as a whole entry of the name list, "(" included.
    bool try_function_name() {
        // The next "(" may belong to a later name. In "A+UPPER(B)" the candidate at the start is
        // "A+UPPER(", which is not in the list, so A is left to be read as a field.
        std::size_t paren = text_.find('(', pos_);
        if (paren == std::string::npos || paren - pos_ + 1 > kMaxFunctionText) return false;
        std::string_view candidate = std::string_view(text_).substr(pos_, paren - pos_ + 1);
        std::string_view list = tables_.function_names;
        // A quick test only: the candidate may also be the tail of a longer entry. The loop below
        // settles it and finds the position, counting from 1 and including empty entries, because
        // that position is the function's number.
        if (list.find(candidate) == std::string_view::npos) return false;
        int index = 1;
        for (std::size_t start = 0; start < list.size(); ++index) {
            std::size_t comma = list.find(',', start);
            if (comma == std::string_view::npos) comma = list.size();
            std::string_view entry = list.substr(start, comma - start);
            if (!entry.empty() && std::string_view(text_).substr(pos_, entry.size()) == entry) {
                pos_ += entry.size();
                open_function(index);
                return true;
            }
            start = comma + 1;
        }
        return false;
    }

    void open_function(int index) {
        std::uint16_t entry = static_cast<std::uint16_t>(index * 256 + op::kCall);
        // The function entry goes below the marker of its own parenthesis, so that
        // close_parenthesis finds it on top once the marker is popped.
        pop_while_not_lower(op::kCall);
        if (error_ == 0) push_operator(entry);
        if (error_ == 0) open_parenthesis();
    }

    void open_parenthesis() {
        push_operator(kOpenMarker);
        operand_flag_ = false;
        if (++depth_ > kMaxDepth) return fail(compile_error::kUnknown);
        // Commas add to this, so the count is one more than the commas seen; empty parentheses
        // also count as 1.
        argument_counts_[depth_] = 1;
    }

    void close_parenthesis() {
        int closed_depth = depth_--;
        if (!pop_to_marker()) return fail(compile_error::kUnbalanced);
        // Whatever lies directly under the marker shows whether the parenthesis belonged to a
        // function. The entry only receives its count here; the call is written when something
        // later pops the entry.
        if (operator_count_ > 0 && is_function_entry(operators_[operator_count_ - 1].code))
            operators_[operator_count_ - 1].arguments =
                closed_depth >= 1 ? argument_counts_[closed_depth] : 1;
        operand_flag_ = true;
    }

    // Writes out the operators of the finished argument, then puts a new marker in place for the
    // next one. A plain "(A,B)" gets through here too, but leaves two operands and ends in
    // kExtraOperands.
    void comma() {
        if (depth_ <= 0) return fail(compile_error::kMissingOperand);
        if (!pop_to_marker()) return fail(compile_error::kUnbalanced);
        if (error_ == 0) push_operator(kOpenMarker);
        ++argument_counts_[depth_];
        operand_flag_ = false;
    }

    void logical_word() {
        if (take_word("NOT.")) return place_operator(op::kNot);
        if (take_word("AND.")) return place_operator(op::kAnd);
        if (take_word("OR.")) return place_operator(op::kOr);
        fail(compile_error::kNoOperand);
    }

    void logical_constant() {
        char c = pos_ < text_.size() ? text_[pos_] : 0;
        if (c == 'T' || c == 'Y') {
            out_.push_back(static_cast<char>(op::kTrue));
        } else if (c == 'F' || c == 'N') {
            out_.push_back(static_cast<char>(op::kFalse));
        } else {
            return fail(compile_error::kNoOperand);
        }
        pos_ += 2;
        push_operand('L');
    }

    void text_constant(char close) {
        std::size_t end = text_.find(close, pos_);
        // A missing closing quote is no error: the constant then runs to the end of the text.
        if (end == std::string::npos) end = text_.size();
        out_.push_back(static_cast<char>(op::kText));
        out_.append(text_, pos_, end - pos_);
        // The zero byte ends the constant in the code. compile_formula cuts the text at its first
        // zero byte before compiling.
        out_.push_back('\0');
        pos_ = std::min(end + 1, text_.size());
        push_operand('C');
    }

    void read_operand() {
        if (read_number()) return;
        // read_number also returns false for a malformed number, and that must not be tried again
        // as a field name.
        if (error_ == 0) read_field_name();
    }

    // Digits, one full stop, and one E after at least one digit with an optional sign directly
    // after it and at least one digit to follow.  A second sign after the exponent's (1E-2-3) is
    // a malformed number, not a subtraction.  Returns false when no number starts here.
    bool read_number() {
        std::size_t start = pos_, i = pos_;
        bool digit = false, stop = false, exponent = false, exponent_digit = false;
        bool exponent_sign = false;
        int decimals = 0;
        for (; i < text_.size(); ++i) {
            char c = text_[i];
            if (is_digit(c)) {
                digit = true;
                exponent_digit |= exponent;
                // Only digits between the stop and the exponent count as decimals: 1.25E3 has two.
                if (stop && !exponent) ++decimals;
            } else if (c == '.') {
                if (stop || exponent) return fail(compile_error::kInvalidNumber), false;
                stop = true;
            } else if (c == 'E' && digit) {
                if (exponent) return fail(compile_error::kInvalidNumber), false;
                exponent = true;
            } else if ((c == '+' || c == '-') && exponent && text_[i - 1] == 'E') {
                exponent_sign = true;
            } else if ((c == '+' || c == '-') && exponent_sign) {
                return fail(compile_error::kInvalidNumber), false;
            } else {
                // "1E5-3" stops here at the minus, since the exponent had no sign of its own, and
                // the rest becomes a subtraction.
                break;
            }
        }
        // pos_ has not moved yet, so read_field_name starts at the same character.
        if (!digit) return false;
        if (exponent && !exponent_digit) return fail(compile_error::kInvalidNumber), false;
        pos_ = i;
        emit_number(std::string_view(text_).substr(start, i - start),
                    std::min(decimals, kMaxDecimals));
        return true;
    }

    void emit_number(std::string_view digits, int decimals) {
        double value = 0;
        auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (status == std::errc::result_out_of_range) {
            // Too small a magnitude reads as zero; too large a one cannot be held.
            if (digits.find("E-") == std::string_view::npos)
                return fail(compile_error::kNumberOverflow);
            value = 0;
        } else if (status != std::errc() || end != digits.data() + digits.size()) {
            return fail(compile_error::kInvalidNumber);
        }
        MbfEncoding encoded = encode_mbf(value);
        // This format holds a smaller range than a double: 1E39 passes from_chars but is too large
        // here.
        if (encoded.status == MbfStatus::overflow) return fail(compile_error::kNumberOverflow);
        out_.push_back(static_cast<char>(op::kNumber));
        out_.push_back(static_cast<char>(decimals));
        for (std::uint8_t byte : encoded.bytes) out_.push_back(static_cast<char>(byte));
        push_operand('N');
    }

    void read_field_name() {
        if (!is_letter(text_[pos_])) return fail(compile_error::kNoOperand);
        std::size_t end = pos_ + 1;
        while (end < text_.size() &&
               (is_letter(text_[end]) || is_digit(text_[end]) || text_[end] == '_'))
            ++end;
        std::string_view name = std::string_view(text_).substr(pos_, end - pos_);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].name.view() != name) continue;
            // The field number, counted from 1, is stored in a single byte.
            if (i + 1 > 255) return fail(compile_error::kUnknown);
            pos_ = end;
            out_.push_back(static_cast<char>(op::kField));
            out_.push_back(fields_[i].type);
            out_.push_back('\0');
            out_.push_back(static_cast<char>(i + 1));
            return push_operand(fields_[i].type);
        }
        fail(compile_error::kNoOperand);
    }

    // Counts the operand twice over. operand_count_ falls as soon as a two-operand operator is
    // read, types_ only when the operator is written, so one checks the order of the text and the
    // other the finished code.
    void push_operand(char type) {
        push_type(type);
        ++operand_count_;
        operand_flag_ = true;
    }

    void push_type(char type) {
        if (type_count_ >= kPendingOperandLimit) return fail(compile_error::kOperatorStackFull);
        types_[type_count_++] = type;
    }

    void place_operator(std::uint8_t op_byte) {
        // Popping must come before the count is lowered, because a popped call changes it. After a
        // function without arguments the count is still 0; writing the call makes it 1, and the
        // operator then takes it back to 0 instead of to -1.
        pop_while_not_lower(op_byte);
        if (error_ == 0) push_operator(op_byte);
        const OperatorInfo* info = find_operator(op_byte);
        if (error_ == 0 && info->operands == 2 && --operand_count_ < 0)
            fail(compile_error::kMissingOperand);
        operand_flag_ = false;
    }

    // Equal precedence pops too, which groups from the left: in A-B-C the second minus first
    // writes out the first, giving A B - C -.
    void pop_while_not_lower(std::uint8_t op_byte) {
        while (error_ == 0 && operator_count_ > 0 &&
               entry_precedence(operators_[operator_count_ - 1].code) >= precedence(op_byte))
            emit(operators_[--operator_count_]);
    }

    void push_operator(std::uint16_t code) {
        if (operator_count_ >= operator_capacity_) return fail(compile_error::kOperatorStackFull);
        operators_[operator_count_++] = {code, 1};
    }

    // Pops and emits up to and including the open-parenthesis marker; false when there is none.
    bool pop_to_marker() {
        while (operator_count_ > 0) {
            StackEntry top = operators_[--operator_count_];
            if (top.code == kOpenMarker) return true;
            emit(top);
            // The error is already recorded; returning true keeps callers from treating it as a
            // missing marker.
            if (error_ != 0) return true;
        }
        return false;
    }

    void emit(const StackEntry& entry) {
        if (is_function_entry(entry.code)) return emit_call(entry.code >> 8, entry.arguments);
        auto op_byte = static_cast<std::uint8_t>(entry.code);
        out_.push_back(static_cast<char>(op_byte));
        const OperatorInfo* info = find_operator(op_byte);
        if (info == nullptr || type_count_ < info->operands)
            return fail(compile_error::kTooFewOperands);
        // With one operand, a and b are the same entry. The result's type then takes the place of
        // the operands' types.
        char a = types_[type_count_ - info->operands];
        char b = types_[type_count_ - 1];
        char result = operator_result_type(info->rule, a, b);
        if (result == 0) return fail(compile_error::kTypeMismatch);
        type_count_ -= info->operands - 1;
        types_[type_count_ - 1] = result;
    }

    // Gives the forms with optional arguments their own function numbers. The 10 and 44 are
    // positions in the name list, so a replacement list must keep those two functions in the same
    // places.
    static int rewritten_index(int index, int arguments) {
        if (index == 10 && arguments == 3) return kSubstrWithLength;
        if (index == 44 && arguments == 3) return kStrWithLengthAndPlaces;
        if (index == 44 && arguments == 2) return kStrWithLength;
        return index;
    }

    void emit_call(int index, int arguments) {
        out_.push_back(static_cast<char>(op::kCall));
        index = rewritten_index(index, arguments);
        if (index < 1 || index > static_cast<int>(tables_.function_classes.size()))
            return fail(compile_error::kUnknown);
        const FunctionClass* fc = find_class(tables_.function_classes[index - 1]);
        if (fc == nullptr) return fail(compile_error::kUnknown);
        // Only too few arguments are refused here. One too many leaves an operand over, which
        // finish reports.
        if (fc->count_checked && arguments < fc->arguments)
            return fail(compile_error::kArgumentCount);
        // The arguments give way to one result; a function without arguments adds one.
        operand_count_ += 1 - fc->arguments;
        if (operand_count_ < 0) return fail(compile_error::kMissingOperand);
        out_.push_back(static_cast<char>(index));
        check_call_types(*fc);
    }

    void check_call_types(const FunctionClass& fc) {
        if (fc.arguments == 0) return push_type(fc.result);
        if (type_count_ < fc.arguments) return fail(compile_error::kTooFewOperands);
        char result =
            function_result_type(fc, std::string_view(&types_[type_count_ - fc.arguments],
                                                      static_cast<std::size_t>(fc.arguments)));
        if (result == 0) return fail(compile_error::kTypeMismatch);
        type_count_ -= fc.arguments - 1;
        types_[type_count_ - 1] = result;
    }

    void finish() {
        while (error_ == 0 && operator_count_ > 0) {
            StackEntry top = operators_[--operator_count_];
            // A marker still on the stack means a parenthesis was never closed, as in "(A".
            if (top.code == kOpenMarker) return fail(compile_error::kUnbalanced);
            emit(top);
        }
        // Exactly one value may remain, and run reads its type from the top of types_.
        if (error_ == 0 && (operand_count_ != 1 || type_count_ < 1))
            fail(compile_error::kExtraOperands);
    }

    void fail(int code) {
        // Keeps the first error, since later ones may only follow from it.
        if (error_ == 0) error_ = code;
    }

    std::string text_;
    std::span<const FieldDef> fields_;
    FormulaTables tables_;
    int operator_capacity_ = 0;

    std::size_t pos_ = 0;
    // True right after a complete operand or a closing parenthesis; it decides whether a plus or
    // minus joins two operands.
    bool operand_flag_ = false;
    int depth_ = 0;
    std::array<int, kMaxDepth + 2> argument_counts_{};
    std::array<StackEntry, kMaxOperatorStack> operators_{};
    int operator_count_ = 0;
    std::array<char, kTypeStackCapacity> types_{};
    int type_count_ = 0;
    int operand_count_ = 0;
    std::string out_;
    int error_ = 0;
};

}  // namespace

CompiledFormula compile_formula(std::string_view text, std::span<const FieldDef> fields,
                                const FormulaTables& tables) {
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return {std::string(), 0, compile_error::kEmpty};
    return Compiler(prepare_formula_text(text), fields, tables).run();
}

}  // namespace qb::expr

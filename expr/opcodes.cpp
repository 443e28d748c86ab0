/*
 * Tells which operator a byte stands for and which type it yields over given operand types. The
 * operator rows are turned into a 256-entry index at compile time, so find_operator answers with
 * one lookup instead of a search; the rule in the row it returns is what operator_result_type
 * takes with the operand letters. All data is constant.
 */
#include "expr/opcodes.h"

#include <array>

namespace qb::expr {

namespace {

// The order of the rows is free, since the index is built from it, but each byte may appear once:
// a later row would replace an earlier one.
constexpr std::array<OperatorInfo, 16> kOperators = {{
    {op::kOr, ".OR.", 2, OperatorRule::logical},
    {op::kAnd, ".AND.", 2, OperatorRule::logical},
    {op::kNot, ".NOT.", 1, OperatorRule::logical_not},
    {op::kGreater, ">", 2, OperatorRule::compare},
    {op::kLess, "<", 2, OperatorRule::compare},
    {op::kEqual, "=", 2, OperatorRule::compare},
    {op::kNotEqual, "<>", 2, OperatorRule::compare},
    {op::kGreaterEqual, ">=", 2, OperatorRule::compare},
    {op::kLessEqual, "<=", 2, OperatorRule::compare},
    {op::kFoundIn, "$", 2, OperatorRule::found_in},
    {op::kPlus, "+", 2, OperatorRule::plus},
    {op::kMinus, "-", 2, OperatorRule::minus},
    {op::kMultiply, "*", 2, OperatorRule::arithmetic},
    {op::kDivide, "/", 2, OperatorRule::arithmetic},
    {op::kNegate, "unary -", 1, OperatorRule::negate},
    {op::kPower, "^", 2, OperatorRule::arithmetic},
}};

// Operator bytes index this table directly; 0xFF marks a byte that is no operator.
constexpr std::array<std::uint8_t, 256> build_operator_index() {
    std::array<std::uint8_t, 256> index{};
    // Zero cannot mark a free slot because it is the row of .OR.; without this fill every unknown
    // byte would be found as .OR.
    for (auto& slot : index) slot = 0xFF;
    for (std::size_t i = 0; i < kOperators.size(); ++i)
        index[kOperators[i].byte] = static_cast<std::uint8_t>(i);
    return index;
}

constexpr std::array<std::uint8_t, 256> kOperatorIndex = build_operator_index();

}  // namespace

const OperatorInfo* find_operator(std::uint8_t op_byte) {
    // A byte cannot exceed 255, so no range check is needed. 0x72 gives slot 5, the row of "=".
    std::uint8_t slot = kOperatorIndex[op_byte];
    return slot == 0xFF ? nullptr : &kOperators[slot];
}

// Operand order matters for minus: D,N gives D, but N,D gives 0, while plus takes a number and a
// date either way round.
char operator_result_type(OperatorRule rule, char a, char b) {
    switch (rule) {
        case OperatorRule::plus:
            if (a == 'N' && b == 'N') return 'N';
            if ((a == 'N' && b == 'D') || (a == 'D' && b == 'N')) return 'D';
            return a == 'C' && b == 'C' ? 'C' : 0;
        case OperatorRule::minus:
            if ((a == 'N' && b == 'N') || (a == 'D' && b == 'D')) return 'N';
            if (a == 'D' && b == 'N') return 'D';
            return a == 'C' && b == 'C' ? 'C' : 0;
        case OperatorRule::arithmetic:
            return a == 'N' && b == 'N' ? 'N' : 0;
        case OperatorRule::negate:
            return a == 'N' ? 'N' : 0;
        case OperatorRule::compare:
            // Only equality of the letters is tested, so a comparison accepts two operands of
            // whatever type they share.
            return a == b ? 'L' : 0;
        case OperatorRule::found_in:
            return a == 'C' && b == 'C' ? 'L' : 0;
        case OperatorRule::logical:
            return a == 'L' && b == 'L' ? 'L' : 0;
        case OperatorRule::logical_not:
            return a == 'L' ? 'L' : 0;
    }
    return 0;
}

}  // namespace qb::expr

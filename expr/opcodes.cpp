#include "expr/opcodes.h"

#include <array>

namespace qb::expr {

namespace {

constexpr std::array<OperatorInfo, 16> kOperators = {{
    {op::kOr, ".OR.", 2, OperatorRule::kLogical},
    {op::kAnd, ".AND.", 2, OperatorRule::kLogical},
    {op::kNot, ".NOT.", 1, OperatorRule::kNot},
    {op::kGreater, ">", 2, OperatorRule::kCompare},
    {op::kLess, "<", 2, OperatorRule::kCompare},
    {op::kEqual, "=", 2, OperatorRule::kCompare},
    {op::kNotEqual, "<>", 2, OperatorRule::kCompare},
    {op::kGreaterEqual, ">=", 2, OperatorRule::kCompare},
    {op::kLessEqual, "<=", 2, OperatorRule::kCompare},
    {op::kFoundIn, "$", 2, OperatorRule::kFoundIn},
    {op::kPlus, "+", 2, OperatorRule::kPlus},
    {op::kMinus, "-", 2, OperatorRule::kMinus},
    {op::kMultiply, "*", 2, OperatorRule::kArithmetic},
    {op::kDivide, "/", 2, OperatorRule::kArithmetic},
    {op::kNegate, "unary -", 1, OperatorRule::kNegate},
    {op::kPower, "^", 2, OperatorRule::kArithmetic},
}};

// Operator bytes index this table directly; 0xFF marks a byte that is no operator.
constexpr std::array<std::uint8_t, 256> build_operator_index() {
    std::array<std::uint8_t, 256> index{};
    for (auto& slot : index) slot = 0xFF;
    for (std::size_t i = 0; i < kOperators.size(); ++i)
        index[kOperators[i].byte] = static_cast<std::uint8_t>(i);
    return index;
}

constexpr std::array<std::uint8_t, 256> kOperatorIndex = build_operator_index();

}  // namespace

const OperatorInfo* find_operator(std::uint8_t op_byte) {
    std::uint8_t slot = kOperatorIndex[op_byte];
    return slot == 0xFF ? nullptr : &kOperators[slot];
}

char operator_result_type(OperatorRule rule, char a, char b) {
    switch (rule) {
        case OperatorRule::kPlus:
            if (a == 'N' && b == 'N') return 'N';
            if ((a == 'N' && b == 'D') || (a == 'D' && b == 'N')) return 'D';
            return a == 'C' && b == 'C' ? 'C' : 0;
        case OperatorRule::kMinus:
            if ((a == 'N' && b == 'N') || (a == 'D' && b == 'D')) return 'N';
            if (a == 'D' && b == 'N') return 'D';
            return a == 'C' && b == 'C' ? 'C' : 0;
        case OperatorRule::kArithmetic:
            return a == 'N' && b == 'N' ? 'N' : 0;
        case OperatorRule::kNegate:
            return a == 'N' ? 'N' : 0;
        case OperatorRule::kCompare:
            return a == b ? 'L' : 0;
        case OperatorRule::kFoundIn:
            return a == 'C' && b == 'C' ? 'L' : 0;
        case OperatorRule::kLogical:
            return a == 'L' && b == 'L' ? 'L' : 0;
        case OperatorRule::kNot:
            return a == 'L' ? 'L' : 0;
    }
    return 0;
}

}  // namespace qb::expr

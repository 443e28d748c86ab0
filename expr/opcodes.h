// The op bytes of a compiled formula.  A compiled formula is a postfix byte string with no
// header, length or terminator:
//
//   F0                   logical constant false                          pushes L
//   F1                   logical constant true                           pushes L
//   F2 text.. 00         character constant, the text as typed           pushes C
//   F3 d m1..m8          numeric constant: d = digits typed after the    pushes N
//                        full stop (0..16), then an 8-byte MBF double
//   F4 m1..m8            date constant: day number as MBF (read only)    pushes D
//   F5 t 00 n            field n (1..255) of type letter t               pushes t
//   40..C0               operators (table below)
//   D0 i                 call of function i (1..60, function_table.h)
//
// The high four bits of an operator byte are its precedence: the compiler compares them and
// nothing else.  These byte values are stored in side files and are never renumbered.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qb::expr {

namespace op {
inline constexpr std::uint8_t kOr = 0x40;
inline constexpr std::uint8_t kAnd = 0x50;
inline constexpr std::uint8_t kNot = 0x60;
inline constexpr std::uint8_t kGreater = 0x70;
inline constexpr std::uint8_t kLess = 0x71;
inline constexpr std::uint8_t kEqual = 0x72;
inline constexpr std::uint8_t kNotEqual = 0x73;
inline constexpr std::uint8_t kGreaterEqual = 0x74;
inline constexpr std::uint8_t kLessEqual = 0x75;
inline constexpr std::uint8_t kFoundIn = 0x76;
inline constexpr std::uint8_t kPlus = 0x90;
inline constexpr std::uint8_t kMinus = 0x91;
inline constexpr std::uint8_t kMultiply = 0xA0;
inline constexpr std::uint8_t kDivide = 0xA1;
inline constexpr std::uint8_t kNegate = 0xB0;
inline constexpr std::uint8_t kPower = 0xC0;
inline constexpr std::uint8_t kCall = 0xD0;
inline constexpr std::uint8_t kFalse = 0xF0;
inline constexpr std::uint8_t kTrue = 0xF1;
inline constexpr std::uint8_t kText = 0xF2;
inline constexpr std::uint8_t kNumber = 0xF3;
inline constexpr std::uint8_t kDate = 0xF4;
inline constexpr std::uint8_t kField = 0xF5;
}  // namespace op

inline constexpr int kMbfSize = 8;
inline constexpr int kNumberRecordSize = 2 + kMbfSize;  // F3 d value
inline constexpr int kDateRecordSize = 1 + kMbfSize;    // F4 value
inline constexpr int kFieldRecordSize = 4;              // F5 t 00 n

inline constexpr int precedence(std::uint8_t op_byte) {
    return op_byte >> 4;
}

// The operand types an operator accepts and the type it yields.
enum class OperatorRule : std::uint8_t {
    plus,         // N,N->N  N,D->D  D,N->D  C,C->C
    minus,        // N,N->N  D,D->N  D,N->D  C,C->C
    arithmetic,   // N,N->N
    negate,       // N->N
    compare,      // equal types -> L
    found_in,     // C,C->L
    logical,      // L,L->L
    logical_not,  // L->L
};

struct OperatorInfo {
    std::uint8_t byte;
    std::string_view name;
    std::uint8_t operands;
    OperatorRule rule;
};

// Inline: the evaluator asks for every operator of every record it tests.
namespace detail {

inline constexpr std::array<OperatorInfo, 16> kOperators = {{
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
    for (auto& slot : index) slot = 0xFF;
    for (std::size_t i = 0; i < kOperators.size(); ++i)
        index[kOperators[i].byte] = static_cast<std::uint8_t>(i);
    return index;
}

inline constexpr std::array<std::uint8_t, 256> kOperatorIndex = build_operator_index();

}  // namespace detail

// nullptr for a byte that is no operator.
inline const OperatorInfo* find_operator(std::uint8_t op_byte) {
    std::uint8_t slot = detail::kOperatorIndex[op_byte];
    return slot == 0xFF ? nullptr : &detail::kOperators[slot];
}

// The result type letter of an operator over operand types (b is ignored for one operand),
// or 0 when the types are not allowed.
inline char operator_result_type(OperatorRule rule, char a, char b) {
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

// Function classes: the letter of a function (function_table.h) names its class, and the class
// fixes how many arguments it takes, their types and the type of its result.  Class number =
// letter - '@'.  The compiler and the evaluator both check calls against this one table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qb::expr {

// Argument type letters: C, N, D, L; '*' for any of those four; '?' for those or a memo (M),
// which only IF and IIF pass on.
// Result: C, N, D, L, or '1' = the type of argument 1, '2' = the type of argument 2.
struct FunctionClass {
    std::uint8_t arguments;
    std::array<char, 4> argument_types;
    char result;
    bool count_checked;        // the compiler refuses fewer arguments than `arguments`
    bool second_equals_third;  // class W: the two alternatives have one type
};

inline constexpr int kClassCount = 26;

// nullptr for a letter outside '@'..'Y'.
const FunctionClass* find_class(char letter);

// The class of function index 1..60 (function_table.h); nullptr for any other index.
const FunctionClass* class_of_function(int index);

// The result type of a call whose argument types are given in order, or 0 when the types are not
// allowed.  `types` holds fc.arguments letters (asserted in debug builds).
char function_result_type(const FunctionClass& fc, std::string_view types);

}  // namespace qb::expr

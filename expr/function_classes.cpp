/*
 * Decides whether the argument types of a call are acceptable and which type the call yields,
 * using one row of a constant table. A function index leads through kFunctions to a class letter,
 * and the letter's distance from '@' selects the row, so rows and letters must stay in step. The
 * caller then hands that row to function_result_type together with the actual type letters.
 */
#include "expr/function_classes.h"

#include <cassert>

#include "expr/function_table.h"

namespace qb::expr {

namespace {

// ORDER CLASS: '@' first.
constexpr std::array<FunctionClass, kClassCount> kClasses = {{
    {0, {}, 'C', false, false},                   // @
    {0, {}, 'N', false, false},                   // A
    {0, {}, 'D', false, false},                   // B
    {0, {}, 'L', false, false},                   // C
    {1, {'C'}, 'C', true, false},                 // D
    {1, {'C'}, 'N', true, false},                 // E
    {1, {'C'}, 'D', true, false},                 // F
    {1, {'C'}, 'L', true, false},                 // G
    {1, {'N'}, 'C', true, false},                 // H
    {1, {'N'}, 'N', true, false},                 // I
    {1, {'N'}, 'D', true, false},                 // J
    {1, {'N'}, 'L', true, false},                 // K
    {1, {'D'}, 'C', true, false},                 // L
    {1, {'D'}, 'N', true, false},                 // M
    {1, {'D'}, 'D', true, false},                 // N
    {1, {'D'}, 'L', true, false},                 // O
    {3, {'C', 'N', 'N'}, 'C', true, false},       // P
    {3, {'N', 'N', 'N'}, 'C', true, false},       // Q
    {2, {'N', 'N'}, 'C', true, false},            // R
    {1, {'*'}, 'C', false, false},                // S
    {2, {'C', 'C'}, 'N', true, false},            // T
    {2, {'C', 'N'}, 'C', true, false},            // U
    {2, {'N', 'N'}, 'N', true, false},            // V
    {3, {'L', '?', '?'}, '2', true, true},        // W
    {1, {'*'}, '1', false, false},                // X
    {4, {'C', 'N', 'N', 'C'}, 'C', true, false},  // Y
}};

bool is_data_type(char type) {
    return type == 'C' || type == 'N' || type == 'D' || type == 'L';
}

}  // namespace

const FunctionClass* find_class(char letter) {
    // 'D' gives 4, the row for one text argument and a text result. Letters below '@' give a
    // negative number and are refused with those past the last row.
    int number = letter - '@';
    return number >= 0 && number < kClassCount ? &kClasses[number] : nullptr;
}

const FunctionClass* class_of_function(int index) {
    // Indexes start at 1 while the array starts at 0, so 0 must be refused before the subtraction
    // below.
    if (index < 1 || index > kFunctionCount) return nullptr;
    return find_class(kFunctions[index - 1].class_letter);
}

char function_result_type(const FunctionClass& fc, std::string_view types) {
    assert(types.size() >= static_cast<std::size_t>(fc.arguments));
    for (int i = 0; i < fc.arguments; ++i) {
        char wanted = fc.argument_types[i];
        // A memo passes '?' but not '*', so it can be an alternative of class W but not the
        // argument of class S or X.
        bool allowed = wanted == '?'   ? is_data_type(types[i]) || types[i] == 'M'
                       : wanted == '*' ? is_data_type(types[i])
                                       : types[i] == wanted;
        if (!allowed) return 0;
    }
    // Types L, C, N are refused here, while L, N, N pass and yield N through result '2'. Reading
    // types[2] needs three arguments, so the flag belongs on rows that have at least three.
    if (fc.second_equals_third && types[1] != types[2]) return 0;
    if (fc.result == '1') return types[0];
    if (fc.result == '2') return types[1];
    return fc.result;
}

}  // namespace qb::expr

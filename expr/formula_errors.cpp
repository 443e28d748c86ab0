/*
 * Maps the integer codes of the formula compiler and evaluator to message text by indexing two
 * constant arrays. A string's position is its code, so an entry cannot be moved or removed without
 * shifting the messages after it.
 */
#include "expr/formula_errors.h"

#include <array>

namespace qb::expr {

namespace {

constexpr std::array<std::string_view, 15> kCompileMessages = {
    "",
    "",
    "Operand stack overflow",
    "Missing operand",
    "Unbalanced parentheses",
    "Illegal database letter",
    "Field number out of range",
    "Illegal/No operand found",
    "Number overflow",
    "Invalid number",
    "Too few operands/arguments",
    "Operand type mis-match",
    "Extra operands",
    "Invalid number of arguments",
    "Unknown parser error",
};

constexpr std::array<std::string_view, 11> kEvalMessages = {
    "",
    "",
    "Illegal op code ",
    "Type mismatch ",
    "Stack overflow ",
    "Stack empty",
    "Illegal arguments",
    "Bad field fetch",
    "Overflow ",
    "Extra operands ",
    "Out of memory ",
};

}  // namespace

std::string_view compile_error_message(int code) {
    // The last entry is left out of this range, so code 14, negative codes and codes past the
    // table all fall through to the same final message.
    if (code >= 0 && code < static_cast<int>(kCompileMessages.size() - 1))
        return kCompileMessages[code];
    return kCompileMessages.back();
}

std::string_view eval_error_message(int code) {
    if (code >= 0 && code < static_cast<int>(kEvalMessages.size())) return kEvalMessages[code];
    return "Unknown error";
}

}  // namespace qb::expr

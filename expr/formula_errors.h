// Error codes of the compiler and the evaluator, and their two message tables.  Code 0 is
// success, code 1 "nothing entered" (no message).  A message is shown as "Error : " + text.
#pragma once

#include <string_view>

namespace qb::expr {

namespace compile_error {
inline constexpr int kNone = 0;
inline constexpr int kEmpty = 1;
inline constexpr int kOperatorStackFull = 2;
inline constexpr int kMissingOperand = 3;
inline constexpr int kUnbalanced = 4;
inline constexpr int kNumberOverflow = 8;
inline constexpr int kNoOperand = 7;
inline constexpr int kInvalidNumber = 9;
inline constexpr int kTooFewOperands = 10;
inline constexpr int kTypeMismatch = 11;
inline constexpr int kExtraOperands = 12;
inline constexpr int kArgumentCount = 13;
inline constexpr int kUnknown = 14;
}  // namespace compile_error

namespace eval_error {
inline constexpr int kNone = 0;
inline constexpr int kEmpty = 1;
inline constexpr int kIllegalOpCode = 2;
inline constexpr int kTypeMismatch = 3;
inline constexpr int kStackOverflow = 4;
inline constexpr int kStackEmpty = 5;
inline constexpr int kIllegalArguments = 6;
inline constexpr int kBadFieldFetch = 7;
inline constexpr int kOverflow = 8;
inline constexpr int kExtraOperands = 9;
}  // namespace eval_error

// The message text for a code; empty for 0 and 1.
std::string_view compile_error_message(int code);
std::string_view eval_error_message(int code);

}  // namespace qb::expr

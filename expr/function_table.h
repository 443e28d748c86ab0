// The built-in function table of the formula language: sixty functions in index order, each with
// its name (as written before the opening parenthesis) and its class letter.  The class letter
// fixes the number and types of the arguments and the type of the result (function_classes.h).
//
// The compiler does not read this table directly: it reads the function-name list and the
// class list, two strings every program receives in its ReadOnlyTables.  This file is where those
// strings come from.  Index numbers are part of the compiled-formula file format (op D0, i), so
// entries are never reordered.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qb {
struct ReadOnlyTables;
}

namespace qb::expr {

inline constexpr int kFunctionCount = 60;

// Entries the compiler reaches only by rewriting a call with more arguments: SUBSTR with a
// length, STR with a length, STR with a length and places.
inline constexpr int kSubstrWithLength = 11;
inline constexpr int kStrWithLength = 45;
inline constexpr int kStrWithLengthAndPlaces = 46;

// Capacities of the compiler's and the evaluator's stacks.
inline constexpr int kOperatorStackCapacity = 23;
inline constexpr int kTypeStackCapacity = 26;
inline constexpr int kValueStackCapacity = 20;
inline constexpr int kMaxDepth = 19;  // nested parentheses

struct Value;
struct CallContext;
// A function's body: computes from the arguments in args[0..] into args[0]; 0 or an eval_error.
using FunctionBody = int (*)(Value* args, CallContext& context);

// One row of the function table: everything about one function index.
struct FunctionEntry {
    std::string_view name;  // without the "("; placeholders carry lower-case names
    char class_letter;
    FunctionBody body;
};

// Index 1 .. 60 at positions 0 .. 59 (defined beside the bodies, in functions.cpp).
extern const std::array<FunctionEntry, kFunctionCount> kFunctions;

// "ASC(,AT(,LEN(,...,CDATE(,": every name followed by "(" and a comma, in index order.  The
// placeholders are written in lower case: the compiler upper-cases formula text outside
// constants, so no formula can ever match them.
std::string_view function_name_list();

// One class letter per function index, index 1 first (60 letters).
std::string_view function_class_list();

// English month names, index 1 .. 12; index 0 is the empty text.
extern const std::array<std::string_view, 13> kMonthNames;
// English day names, index 1 = Sunday .. 7 = Saturday; index 0 is the empty text.
extern const std::array<std::string_view, 8> kDayNames;

}  // namespace qb::expr

namespace qb::expr {

// Fills the function-name list, the class list, the stack capacities and the month and day
// names of the read-only tables from the built-in table above.  The launcher calls it once.
void fill_expression_tables(ReadOnlyTables& tables);

}  // namespace qb::expr

// The formula compiler: formula text -> compiled formula (opcodes.h), its result type and an
// error code (formula_errors.h).  It checks syntax, parentheses, argument counts and the type of
// every operand, so a compiled formula only fails at run time for value reasons.
//
// Parsing is operator precedence over one operator stack; the precedence of an operator is the
// high four bits of its byte.  All two-operand operators associate to the left (2^3^2 is 64);
// a unary operator cannot follow an operator of equal or higher precedence (2^-2 is refused).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "records/database_state.h"

namespace qb {
struct ReadOnlyTables;
}

namespace qb::expr {

// What the compiler reads besides the text: the function-name list, the class list and the
// operator-stack capacity, as every program receives them in its read-only tables.
struct FormulaTables {
    std::string_view function_names;
    std::string_view function_classes;
    int operator_stack_capacity = 0;
};

// The tables built into this library (function_table.h).
FormulaTables built_in_formula_tables();
// The tables of a session; a table left empty by the launcher falls back to the built-in one.
FormulaTables formula_tables_of(const ReadOnlyTables& tables);

struct CompiledFormula {
    std::string code;  // incomplete, and not to be used, when error != 0
    char type = 0;     // result type letter C, N, D, L or M
    int error = 0;     // 0 success, 1 nothing entered, else compile_error_message(error)
};

// fields: the field table, field number 1 first (DatabaseState::fields + 1, field_count).
CompiledFormula compile_formula(std::string_view text, std::span<const FieldDef> fields,
                                const FormulaTables& tables = built_in_formula_tables());

}  // namespace qb::expr

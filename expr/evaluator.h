// The evaluator: a stack machine that runs a compiled formula (opcodes.h) against the current
// record of a FormulaEnvironment.  It repeats every type check of the compiler, so a formula read
// from a damaged or hostile file ends with an error code, never with a wrong-typed operation or
// a read outside its bytes.
//
// Rules for bytes the compiler never writes: a truncated operand record, a call of an index
// outside 1..60 or a missing index byte is "Illegal op code " (2); a field number of 0 or above
// the field count is "Bad field fetch" (7); a field record's type letter (not the field's own
// type) decides how its text is read, and a letter other than C, N, D, L, M is "Type mismatch "
// (3); a text constant longer than 254 characters is cut there.  A numeric result that is not a
// finite number is "Overflow " (8) when infinite and "Illegal arguments" (6) when undefined.
#pragma once

#include <string>
#include <string_view>

#include "expr/environment.h"

namespace qb::expr {

struct EvalOptions {
    // Clear in every program: a text compared with a shorter one is first cut to its length.
    bool exact_comparison = false;
    // While set, INVERT hands its argument back unchanged.
    bool inversion_disabled = false;
};

struct EvalResult {
    // C or M: the text.  N or D: the 8-byte MBF encoding of number (mbf.h: a magnitude MBF
    // cannot hold is saturated or zeroed there; number keeps the exact double).  L: "Y" or "N".
    std::string text;
    double number = 0;  // N: the value, D: the day number, L: 1 or 0
    char type = 0;
    int decimals = 0;
    int error = 0;                // 0 success, 1 empty formula, else eval_error_message(error)
    bool inversion_used = false;  // INVERT was evaluated
};

// Runs code into result (reusing its text buffer) and returns result.error.
int evaluate_formula(std::string_view code, const FormulaEnvironment& env, EvalResult& result,
                     const EvalOptions& options = {});

EvalResult evaluate_formula(std::string_view code, const FormulaEnvironment& env,
                            const EvalOptions& options = {});

}  // namespace qb::expr

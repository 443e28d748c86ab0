// The evaluator: a stack machine that runs a compiled formula (opcodes.h) against the current
// record of a FormulaEnvironment.  It repeats every type check of the compiler, so a formula read
// from a damaged or hostile file ends with an error code, never with a wrong-typed operation or
// a read outside its bytes.
#pragma once

#include <string>
#include <string_view>

#include "expr/environment.h"

namespace qb {

struct EvalOptions {
    // Clear in every program: a text compared with a shorter one is first cut to its length.
    bool exact_comparison = false;
    // While set, INVERT hands its argument back unchanged.
    bool inversion_disabled = false;
};

struct EvalResult {
    // C or M: the text.  N or D: the 8-byte MBF encoding of number.  L: "Y" or "N".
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

}  // namespace qb

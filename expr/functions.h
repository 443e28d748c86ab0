// The sixty functions of the formula language.  The evaluator has popped the arguments and
// checked their types against the function's class; a function writes its result over its
// first argument.
#pragma once

#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/value.h"

namespace qb::expr {

struct CallContext {
    const FormulaEnvironment& env;
    const EvalOptions& options;
    bool inversion_used = false;
};

// Runs function index (1..60) over args (as many as its class takes; a class without arguments
// gets one slot for its result).  Returns an evaluator error code, 0 on success.
int call_function(int index, Value* args, CallContext& context);

// Sets the state of RAND's generator (tests; programs leave it to the clock).
void set_random_seed(std::uint64_t seed);

}  // namespace qb::expr

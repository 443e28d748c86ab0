// Random formula text.  Whatever compiles must run: a compiled formula may fail only for value
// reasons (illegal arguments, overflow), and its result has the type the compiler announced.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/formula_errors.h"
#include "fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qb::expr::fuzzing::FuzzRecord record;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qb::expr::CompiledFormula compiled = qb::expr::compile_formula(text, record.fields);
    if (compiled.error != 0) return 0;
    qb::expr::EvalResult result = qb::expr::evaluate_formula(compiled.code, record.env);
    namespace e = qb::expr::eval_error;
    if (result.error == 0) {
        if (result.type != compiled.type) std::abort();
    } else if (result.error != e::kIllegalArguments && result.error != e::kOverflow) {
        std::abort();
    }
    return 0;
}

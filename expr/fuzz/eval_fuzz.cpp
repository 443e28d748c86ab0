// Random compiled bytes, as a damaged or hostile side file could hold them: the evaluator must
// end with an error code or a well-formed value, never read outside the bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "expr/evaluator.h"
#include "expr/value.h"
#include "fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qb::expr::fuzzing::FuzzRecord record;
    std::string_view code(reinterpret_cast<const char*>(data), size);
    qb::expr::EvalResult result = qb::expr::evaluate_formula(code, record.env);
    if (result.error != 0) return 0;
    switch (result.type) {
        case 'C':
        case 'M':
            if (result.text.size() > qb::expr::kMaxText) std::abort();
            break;
        case 'L':
            if (result.text != "Y" && result.text != "N") std::abort();
            break;
        case 'N':
        case 'D':
            if (result.text.size() != 8) std::abort();
            break;
        default:
            std::abort();
    }
    return 0;
}

// A prepared formula against the evaluator over random input: compiled bytes as a damaged or
// hostile side file could hold them, or formula text compiled first (the first byte says which,
// and which record and comparison mode the formula meets).  Both must give the same result.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/function_table.h"
#include "expr/opcodes.h"
#include "expr/prepared_formula.h"
#include "expr/tests/image_environment.h"
#include "fuzz_record.h"

namespace {

// Records with every outcome of a field read: cut-short texts, a number too large, zeros.
const std::vector<std::vector<std::string>> kRecords = {
    {"Smith", " 1234.50", "19991231", "T", "0000000007"},
    {"", "", "", "", ""},
    {"\xE9t\xE9 ABC", "   1E999", "00000000", "n", "A\215B"},
    {"SMITH       ", "    0.00", "20240229", "Y", "          "},
};

// RAND's index byte.
char rnd_index() {
    for (std::size_t i = 0; i < qb::expr::kFunctions.size(); ++i)
        if (qb::expr::kFunctions[i].name == "RAND") return static_cast<char>(i + 1);
    std::abort();
}

bool same(const qb::expr::EvalResult& a, const qb::expr::EvalResult& b) {
    return a.error == b.error && a.type == b.type && a.text == b.text && a.number == b.number &&
           std::signbit(a.number) == std::signbit(b.number) && a.decimals == b.decimals &&
           a.inversion_used == b.inversion_used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static qb::expr::fuzzing::FuzzRecord record;
    const std::uint8_t mode = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string code(input);
    if (mode & 1) {
        qb::expr::CompiledFormula compiled = qb::expr::compile_formula(input, record.fields);
        if (compiled.error != 0) return 0;
        code = compiled.code;
    }
    qb::expr::EvalOptions options;
    options.exact_comparison = (mode & 2) != 0;
    record.values = kRecords[(mode >> 2) % kRecords.size()];
    record.env.values = record.values;
    const qb::expr::PreparedFormula prepared(code, record.env, options);
    const qb::expr::EvalResult want = qb::expr::evaluate_formula(code, record.env, options);
    // A formula that may call RAND changes from one run to the next: nothing to compare.
    if (code.find(std::string{static_cast<char>(qb::expr::op::kCall), rnd_index()}) !=
        std::string::npos)
        return 0;
    qb::expr::EvalResult got;
    prepared.evaluate(record.env, got);
    if (!same(got, want)) std::abort();
    bool holds = false;
    char type = 0;
    if (prepared.test(record.env, &holds, &type) != want.error || type != want.type) std::abort();
    if (want.type == 'L' && holds != (want.number != 0)) std::abort();

    // The same record as a record image, cut short where the mode says: fields read in place.
    static qb::expr::testing::ImageEnvironment image;
    image.lay_out(record.fields);
    const std::string whole =
        qb::expr::testing::ImageEnvironment::packed(record.fields, record.values);
    image.record = whole.substr(0, mode & 32 ? whole.size() / 2 + (mode >> 6) : whole.size());
    const qb::expr::PreparedFormula in_place(code, image, options);
    const qb::expr::EvalResult want_in_place = qb::expr::evaluate_formula(code, image, options);
    in_place.evaluate(image, got);
    if (!same(got, want_in_place)) std::abort();
    return 0;
}

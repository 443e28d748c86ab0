// A small record for formula tests: fields of every type, a fixed clock, and a helper that
// compiles a formula, evaluates it, and checks that its side-file form reads back to the same
// bytes with the same value.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/compiler.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/side_file_form.h"
#include "expr/tests/field_defs.h"

namespace qb::expr::testing {

class FormulaFixture : public ::testing::Test {
  protected:
    FormulaFixture() {
        fields_ = {make_field("NAME", 'C', 10, 0),  make_field("AMOUNT", 'N', 8, 2),
                   make_field("BORN", 'D', 8, 0),   make_field("PAID", 'L', 1, 0),
                   make_field("NOTES", 'M', 10, 0), make_field("EMPTY", 'D', 8, 0),
                   make_field("SHORT", 'C', 4, 0),  make_field("COUNT", 'N', 5, 0)};
        values_ = {"Smith",      "  123.45", "19760704", "y",
                   "0000000001", "        ", "ABCDEFG",  "   -7"};
        env_.fields = fields_;
        env_.values = values_;
        env_.current_record = 5;
        env_.records = 9;
        env_.size = 55;
        env_.name = "CUSTOMER";
        env_.clock = {2024, 2, 29, 13, 5, 9};
    }

    // Compiles (expecting success), evaluates, and round-trips the side-file form.
    EvalResult run(const std::string& formula) {
        CompiledFormula compiled = compile_formula(formula, fields_);
        EXPECT_EQ(compiled.error, 0) << formula;
        EvalResult result = evaluate_formula(compiled.code, env_, options_);
        if (result.error == 0) {
            EXPECT_EQ(result.type, compiled.type) << formula;
        }
        SideFileLines lines = encode_side_file_form(compiled.code);
        std::optional<std::string> back = decode_side_file_form(lines.count + "\r\n" + lines.bytes);
        EXPECT_EQ(back, compiled.code) << formula;
        if (back) {
            EvalResult again = evaluate_formula(*back, env_, options_);
            EXPECT_EQ(again.error, result.error) << formula;
            EXPECT_EQ(again.text, result.text) << formula;
        }
        return result;
    }

    // Compiles and evaluates once (for results that change between runs).
    EvalResult run_once(const std::string& formula) {
        CompiledFormula compiled = compile_formula(formula, fields_);
        EXPECT_EQ(compiled.error, 0) << formula;
        return evaluate_formula(compiled.code, env_, options_);
    }

    std::vector<FieldDef> fields_;
    std::vector<std::string> values_;
    TableEnvironment env_;
    EvalOptions options_;
};

}  // namespace qb::expr::testing

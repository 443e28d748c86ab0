// The one place formula errors reach the screen: "Error : " and the message of the code on
// row 24, with the warning beep.  Lives in qb_expr_ui so that qb_expr itself needs no screen.
#pragma once

namespace qb::expr {

// Which message table applies: the compiler's after a compilation, the evaluator's after a run.
enum class FormulaStage { compile, evaluate };

// For codes 0 and 1 shows nothing and returns 0 (1 means nothing was entered).  Otherwise sounds
// the beep, clears row 24, shows the message from column 1 and puts the cursor back where the
// caller had it; returns the code.
int show_formula_error(int code, FormulaStage stage);

}  // namespace qb::expr

/*
 * Picks the message for a code from the compiler's or the evaluator's table, as the stage says,
 * and draws it. The cursor is read before the first drawing call and put back after the last.
 */
#include "expr/ui/show_formula_error.h"

#include <string>

#include "expr/formula_errors.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/sound.h"

namespace qb::expr {

int show_formula_error(int code, FormulaStage stage) {
    if (code == 0 || code == 1) return 0;
    std::string_view message = stage == FormulaStage::compile ? expr::compile_error_message(code)
                                                              : expr::eval_error_message(code);
    int row = ui::cursor_row();
    int column = ui::cursor_column();
    ui::beep();
    ui::clear_line(24);
    ui::message_line("Error : " + std::string(message), ui::MessageKind::error);
    ui::place_cursor(row, column);
    return code;
}

}  // namespace qb::expr

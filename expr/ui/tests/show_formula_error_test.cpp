/*
 * Checks the formula error line against the fixture's screen, cursor and recorded sounds, for
 * codes that show a message and for the two that show nothing.
 */
#include "expr/ui/show_formula_error.h"

#include <gtest/gtest.h>

#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/tests/toolkit_fixture.h"

namespace qb::testing {
namespace {

using ShowFormulaError = ToolkitTest;

TEST_F(ShowFormulaError, ShowsTheMessageOfTheRightTableOnRow24) {
    struct Case {
        int code;
        expr::FormulaStage stage;
        std::string line;
    } cases[] = {
        {4, expr::FormulaStage::compile, "Error : Unbalanced parentheses"},
        {3, expr::FormulaStage::evaluate, "Error : Type mismatch "},
        {99, expr::FormulaStage::compile, "Error : Unknown parser error"},
        {99, expr::FormulaStage::evaluate, "Error : Unknown error"},
    };
    for (const Case& c : cases) {
        // Filling all 80 columns first proves that the row is cleared: an x left behind the
        // message would break the comparison with the blank-padded line.
        ui::print_at(24, 1, std::string(80, 'x'));
        ui::place_cursor(5, 17);
        // Called for its side effect: it drops the sounds recorded so far, so the count of 1 below
        // belongs to this case alone.
        sounds();
        EXPECT_EQ(expr::show_formula_error(c.code, c.stage), c.code);
        EXPECT_EQ(row_text(24), c.line + std::string(80 - c.line.size(), ' ')) << c.line;
        EXPECT_EQ(attr_at(24, 1), attr_of(kMessageHighlight));
        EXPECT_EQ(sounds().size(), 1u);
        EXPECT_EQ(ui::cursor_row(), 5);
        EXPECT_EQ(ui::cursor_column(), 17);
    }
}

TEST_F(ShowFormulaError, NothingForSuccessAndEmpty) {
    ui::print_at(24, 1, "keep");
    for (int code : {0, 1}) {
        EXPECT_EQ(expr::show_formula_error(code, expr::FormulaStage::compile), 0);
        EXPECT_EQ(expr::show_formula_error(code, expr::FormulaStage::evaluate), 0);
    }
    EXPECT_EQ(text_at(24, 1, 4), "keep");
    EXPECT_TRUE(sounds().empty());
}

}  // namespace
}  // namespace qb::testing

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
        FormulaStage stage;
        std::string line;
    } cases[] = {
        {4, FormulaStage::compile, "Error : Unbalanced parentheses"},
        {3, FormulaStage::evaluate, "Error : Type mismatch "},
        {99, FormulaStage::compile, "Error : Unknown parser error"},
        {99, FormulaStage::evaluate, "Error : Unknown error"},
    };
    for (const Case& c : cases) {
        print_at(24, 1, std::string(80, 'x'));
        place_cursor(5, 17);
        sounds();
        EXPECT_EQ(show_formula_error(c.code, c.stage), c.code);
        EXPECT_EQ(row_text(24), c.line + std::string(80 - c.line.size(), ' ')) << c.line;
        EXPECT_EQ(attr_at(24, 1), attr_of(kMessageHighlight));
        EXPECT_EQ(sounds().size(), 1u);
        EXPECT_EQ(cursor_row(), 5);
        EXPECT_EQ(cursor_column(), 17);
    }
}

TEST_F(ShowFormulaError, NothingForSuccessAndEmpty) {
    print_at(24, 1, "keep");
    for (int code : {0, 1}) {
        EXPECT_EQ(show_formula_error(code, FormulaStage::compile), 0);
        EXPECT_EQ(show_formula_error(code, FormulaStage::evaluate), 0);
    }
    EXPECT_EQ(text_at(24, 1, 4), "keep");
    EXPECT_TRUE(sounds().empty());
}

}  // namespace
}  // namespace qb::testing

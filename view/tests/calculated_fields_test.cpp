// Calculated fields: a rule's calculation on a data field and the form's calculated fields,
// each result formatted for its field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/compiler.h"
#include "platform/session.h"
#include "ui/tests/toolkit_fixture.h"
#include "view/input_form.h"
#include "view/record_values.h"

namespace qb::view::testing {
namespace {

// Checks that calculated values are worked out from the other fields and formatted to their own
// type, width and decimals. SetUp puts four data fields into the session's database, compiled()
// turns a formula into code against them, and calculated() wraps such code in a form field. The
// test hands text values to recompute_calculated, which writes its results into the same vector.
// The fields must be in place before a formula is compiled, because formulas refer to them by
// name.
class CalculatedFields : public qb::testing::ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        DatabaseState& d = platform::session().database;
        // Emptied first, because add() counts on from the field_count it finds.
        d = DatabaseState{};
        add(d, "NAME", 'C', 10, 0);
        add(d, "QTY", 'N', 5, 0);
        add(d, "PRICE", 'N', 8, 2);
        add(d, "TOTAL", 'N', 9, 2);  // calculated by its rule
    }
    static void add(DatabaseState& d, const char* name, char type, int width, int decimals) {
        // The count is raised before it is used, so the fields take slots 1 to 4 and slot 0 stays
        // unused.
        FieldDef& f = d.fields[++d.field_count];
        f.name = name;
        f.type = type;
        f.width = static_cast<std::uint8_t>(width);
        f.decimals = static_cast<std::uint8_t>(decimals);
    }
    static std::string compiled(const std::string& formula) {
        const DatabaseState& d = platform::session().database;
        // The span starts at slot 1 to pass over the unused one.
        const expr::CompiledFormula c =
            expr::compile_formula(formula, std::span<const FieldDef>(d.fields + 1, d.field_count));
        EXPECT_EQ(c.error, 0) << formula;
        return c.code;
    }
    static CalculatedField calculated(const char* name, char type, int width, int decimals,
                                      const std::string& formula) {
        CalculatedField c;
        c.definition.name = name;
        c.definition.type = type;
        c.definition.width = static_cast<std::uint8_t>(width);
        c.definition.decimals = static_cast<std::uint8_t>(decimals);
        c.formula_text = formula;
        c.code = compiled(formula);
        return c;
    }
};

TEST_F(CalculatedFields, RulesAndFormCalculationsAreFormattedForTheirFields) {
    const DatabaseState& d = platform::session().database;
    InputForm form = default_form(d);
    form.calculated.push_back(calculated("WITHTAX", 'N', 10, 1, "QTY*PRICE*1.1"));
    form.calculated.push_back(calculated("DUE", 'D', 8, 0, "CTOD(\"01/31/2026\")+QTY"));
    form.calculated.push_back(calculated("BIG", 'L', 1, 0, "QTY>10"));
    form.calculated.push_back(calculated("LABEL", 'C', 6, 0, "UPPER(NAME)"));
    // TOTAL is field 4; the form's calculated fields follow the data fields as 5 to 8, in the
    // order they were pushed.
    FieldRules rules = empty_rules(d.field_count + 4);
    rules.rules[4].calculation = compiled("QTY*PRICE");
    const std::vector<FieldDef> fields = screen_fields_of(d, form);
    std::vector<std::string> values = blank_values(fields);
    values[1] = "bolts";
    values[2] = "   12";
    values[3] = "    2.50";
    recompute_calculated(fields, rules, form, d.field_count, 1, false, &values);
    EXPECT_EQ(values[4], "    30.00");   // the rule's calculation, as the file holds it
    EXPECT_EQ(values[5], "      33.0");  // one decimal, ten wide
    EXPECT_EQ(values[6], "02/12/2026");  // a date, shown
    EXPECT_EQ(values[7], "T");
    EXPECT_EQ(values[8], "BOLTS");  // cut to six
    // A second pass over the same vector has to replace the old results: 2*2.50 gives 5.00, and
    // 2>10 is false.
    values[2] = "    2";
    recompute_calculated(fields, rules, form, d.field_count, 1, false, &values);
    EXPECT_EQ(values[4], "     5.00");
    EXPECT_EQ(values[7], "F");
}

}  // namespace
}  // namespace qb::view::testing

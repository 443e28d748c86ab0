// The formula screen in-process: F1 and F2 insert at the cursor, and only a logical formula that
// compiles is taken.
#include <gtest/gtest.h>

#include "framework/tests/framework_fixture.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "search/screens.h"
#include "ui/text.h"

namespace qb::search {
namespace {

namespace keys = platform::keys;
using qb::testing::enter;
using qb::testing::escape;
using qb::testing::ext;
using qb::testing::typed_keys;

class FormulaScreenTest : public qb::testing::FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        DatabaseState& db = platform::session().database;
        db.fields[1].name = "NAME";
        db.fields[1].type = 'C';
        db.fields[1].width = 20;
        db.fields[2].name = "BALANCE";
        db.fields[2].type = 'N';
        db.fields[2].width = 10;
        db.fields[2].decimals = 2;
        db.field_count = 2;
        disk().present = {"QXMAIN"};
    }
    bool run(std::initializer_list<std::string> keys) {
        press(typed_keys(keys));
        return edit_formula(criteria);
    }
    SearchCriteria criteria;
};

TEST_F(FormulaScreenTest, FieldNamesAndFunctionsAreInsertedAtTheCursor) {
    // F1, Down: BALANCE; then ">" and F2 on the first line of the help list.
    EXPECT_TRUE(run({keys::f(1), ext(keys::kScanDown), enter(), ">10.AND.", keys::f(2), escape(),
                     "NAME='A'", keys::f(10)}));
    EXPECT_EQ(criteria.formula_text, "BALANCE>10.AND.NAME='A'");
    EXPECT_FALSE(criteria.compiled.empty());
    EXPECT_EQ(trim_trailing(row_text(25)), "F10Continue  F1Fieldnames   F2Functions");

    criteria = SearchCriteria{};
    // The help list's first line ("+        -- add/concatenate") goes in up to its first blank.
    EXPECT_TRUE(run({"NAME", keys::f(2), enter(), "NAME='AA'", keys::f(10)}));
    EXPECT_EQ(criteria.formula_text, "NAME+NAME='AA'");
}

TEST_F(FormulaScreenTest, OnlyLogicalFormulasThatCompileAreTaken) {
    // Numeric: the low buzz; a compile error: its message; then a logical one.
    EXPECT_TRUE(run({"BALANCE+1", keys::f(10), "\x7f", "BALANCE>", keys::f(10), "1", keys::f(10)}));
    EXPECT_EQ(criteria.formula_text, "BALANCE>1");
    const std::vector<std::string> tones = sounds();
    EXPECT_NE(std::find(tones.begin(), tones.end(), "100 15"), tones.end());
    EXPECT_NE(std::find(tones.begin(), tones.end(), "1000 30"), tones.end());
}

TEST_F(FormulaScreenTest, EscAndAnEmptyFormulaLeaveItUnchanged) {
    criteria.formula_text = "NAME='B'";
    EXPECT_FALSE(run({"X", escape()}));
    EXPECT_EQ(criteria.formula_text, "NAME='B'");
    criteria.formula_text.clear();
    EXPECT_FALSE(run({keys::f(10)}));
    EXPECT_TRUE(criteria.compiled.empty());
}

}  // namespace
}  // namespace qb::search

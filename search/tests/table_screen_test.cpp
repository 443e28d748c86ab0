// The table screen in-process: typing rows, the checks of each column, the pick lists, and the
// keys that insert, delete, move and leave.
#include <gtest/gtest.h>

#include "framework/tests/framework_fixture.h"
#include "platform/console/key_queue.h"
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

class TableScreenTest : public qb::testing::FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        DatabaseState& db = platform::session().database;
        const struct {
            const char* name;
            char type;
            int width;
        } fields[] = {{"NAME", 'C', 20}, {"AMOUNT", 'N', 8}, {"SINCE", 'D', 8}, {"NOTES", 'M', 10}};
        int n = 0;
        for (const auto& f : fields) {
            ++n;
            db.fields[n].name = f.name;
            db.fields[n].type = f.type;
            db.fields[n].width = static_cast<std::uint8_t>(f.width);
        }
        db.field_count = static_cast<std::uint16_t>(n);
        disk().present = {"QXMAIN"};
    }
    bool run(std::initializer_list<std::string> keys, bool saving = true) {
        press(typed_keys(keys));
        return edit_table(criteria, saving);
    }
    static std::string row(int n) { return trim_trailing(row_text(n)); }
    int beeps() {
        int count = 0;
        for (const std::string& s : sounds()) count += s == "1000 30";
        return count;
    }
    SearchCriteria criteria;
};

TEST_F(TableScreenTest, RowsAreTypedColumnByColumn) {
    EXPECT_TRUE(run({"name", enter(), "*a", enter(), "smith", enter(), "and", enter(), "amount",
                     enter(), ">=", enter(), "12.5", keys::f(10)}));
    ASSERT_EQ(criteria.rows_in_use, 2);
    const ConditionRow& first = criteria.rows[0];
    EXPECT_EQ(first.field, 1);
    EXPECT_EQ(first.field_name, "NAME");
    EXPECT_EQ(first.op, kAnyOccurrence);
    EXPECT_EQ(first.value, "SMITH");
    EXPECT_EQ(first.connector, kConnectorAnd);
    EXPECT_EQ(criteria.rows[1].field, 2);
    EXPECT_EQ(criteria.rows[1].op, kGreaterEqual);
    EXPECT_EQ(criteria.rows[1].value, "12.5");
    EXPECT_EQ(row(2), "    Field          Op.       Search For What?                       And/Or");
    EXPECT_EQ(text_at(3, 5, 15), "NAME           ");
    EXPECT_EQ(text_at(3, 20, 10), "*A        ");
    EXPECT_EQ(text_at(3, 30, 6), "SMITH ");
    EXPECT_EQ(text_at(3, 70, 4), "AND ");
    EXPECT_EQ(text_at(4, 5, 6), "AMOUNT");
    EXPECT_EQ(text_at(4, 70, 4), "    ");  // the last row shows no connector
    EXPECT_EQ(row(25), "F3Insert   F5Delete   F10Save");
    EXPECT_EQ(row(24), "Enter text or value to search for");
}

TEST_F(TableScreenTest, RefusedEntriesBeepAndAreAskedAgain) {
    EXPECT_TRUE(run({"city", enter(), "name", enter(), "=>", enter(), "<>", enter(), "x", enter(),
                     "maybe", enter(), "o", keys::f(10)},
                    false));
    EXPECT_EQ(beeps(), 3);
    EXPECT_EQ(criteria.rows[0].field_name, "NAME");
    EXPECT_EQ(criteria.rows[0].op, kNotEqual);
    EXPECT_EQ(criteria.rows[0].value, "X");
    EXPECT_EQ(criteria.rows[0].connector_text, "OR");
    EXPECT_EQ(row(25), "F3Insert   F5Delete   F10Continue");
}

TEST_F(TableScreenTest, ClassesAndMemoFields) {
    // *DATE is a class; a memo field gets *A without its operator being asked.
    EXPECT_TRUE(run({"*date", enter(), ">", enter(), "01/01/90", enter(), "a", enter(), "notes",
                     enter(), "late", keys::f(10)}));
    EXPECT_EQ(criteria.rows[0].field, kAnyDate);
    EXPECT_EQ(criteria.rows[1].field, 4);
    EXPECT_EQ(criteria.rows[1].op, kAnyOccurrence);
    EXPECT_EQ(criteria.rows[1].op_text, "*A");
    EXPECT_EQ(criteria.rows[1].value, "LATE");
}

TEST_F(TableScreenTest, PickListsOfFieldsAndOperators) {
    // F1 on the field: the fields and the classes; End goes to *MEMO.  F1 on the operator of a
    // numeric field lists only the six comparisons.
    EXPECT_TRUE(run({keys::f(1), ext(keys::kScanEnd), enter(), "x", enter(), "and", enter(),
                     keys::f(1), ext(keys::kScanDown), enter(), keys::f(1), ext(keys::kScanEnd),
                     enter(), "5", keys::f(10)}));
    EXPECT_EQ(criteria.rows[0].field, kAnyMemo);
    EXPECT_EQ(criteria.rows[0].op, kAnyOccurrence);
    EXPECT_EQ(criteria.rows[1].field, 2);       // AMOUNT, the second line
    EXPECT_EQ(criteria.rows[1].op, kNotEqual);  // the last of six
    EXPECT_EQ(criteria.rows[1].value, "5");
}

TEST_F(TableScreenTest, InsertDeleteAndMove) {
    criteria.rows_in_use = 3;
    for (int i = 0; i < 3; ++i) {
        criteria.rows[static_cast<std::size_t>(i)].field = 1;
        criteria.rows[static_cast<std::size_t>(i)].field_name = "NAME";
        criteria.rows[static_cast<std::size_t>(i)].value =
            std::string(1, static_cast<char>('A' + i));
    }
    // Down to row 2, F3 inserts before it; Up, F5 deletes row 1; F10.
    EXPECT_TRUE(
        run({ext(keys::kScanDown), keys::f(3), ext(keys::kScanUp), keys::f(5), keys::f(10)}));
    ASSERT_EQ(criteria.rows_in_use, 3);
    EXPECT_EQ(criteria.rows[0].field, 0);  // the inserted row
    EXPECT_EQ(criteria.rows[1].value, "B");
    EXPECT_EQ(criteria.rows[2].value, "C");
    // Left at the first column of a row goes to the connector of the row above.
    EXPECT_TRUE(run({ext(keys::kScanDown), ext(keys::kScanLeft), "and", keys::f(10)}));
    EXPECT_EQ(criteria.rows[0].connector, kConnectorAnd);
}

TEST_F(TableScreenTest, TwentyRowsAreTheMost) {
    criteria.rows_in_use = kMaxRows;
    EXPECT_TRUE(run({keys::f(3), keys::f(10)}));
    EXPECT_EQ(criteria.rows_in_use, kMaxRows);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(TableScreenTest, EscLeavesAndTheMainMenuKeyEndsTheProgram) {
    EXPECT_FALSE(run({"name", escape()}));
    press({qb::testing::main_menu_key()});
    EXPECT_THROW(edit_table(criteria, true), qb::testing::ProgramStarted);
}

}  // namespace
}  // namespace qb::search

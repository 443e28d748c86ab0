// The field selection screen: marks by Space, F3 and F4, moving by keys and initials, F10 and
// Esc.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/key_codes.h"
#include "ui/tests/toolkit_fixture.h"
#include "view/field_selection.h"

namespace qb::view::testing {
namespace {

using qb::testing::escape;
using qb::testing::ext;

// Drives the field selection screen with queued keys and checks the marks it returns and the text
// it leaves on the screen. Keys must be queued with press() before select_fields is called, since
// that call reads them until F10 or Esc ends it. Fields and marks both count from 1, with slot 0
// unused.
class FieldSelection : public qb::testing::ToolkitTest {
  protected:
    static std::vector<FieldDef> fields() {
        // Starts with one blank entry so that NAME becomes field 1.
        std::vector<FieldDef> list(1);
        const char* names[] = {"NAME", "AMOUNT", "NOTES", "SINCE", "NUMBER"};
        const char types[] = {'C', 'N', 'M', 'D', 'N'};
        for (int i = 0; i < 5; ++i) {
            FieldDef f;
            f.name = names[i];
            f.type = types[i];
            f.width = 10;
            list.push_back(f);
        }
        return list;
    }
    static std::string f(int n) { return platform::keys::f(n); }
};

// Space toggles the mark and leaves the cursor in place: after Space on NAME, two Downs reach
// NOTES. An initial searches on from the cursor, so the first n passes NAME for NOTES and the next
// finds NUMBER.
TEST_F(FieldSelection, MarksAreReturnedOnF10AndNothingOnEsc) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<bool> marks;  // fields 1..5
    } cases[] = {
        {{f(3), f(10)}, {true, true, false, true, true}},  // every field but the memo
        {{f(4), f(10)}, {true, true, true, true, true}},   // memo fields too
        {{" ", ext(platform::keys::kScanDown), ext(platform::keys::kScanDown), " ", f(10)},
         {true, false, true, false, false}},
        {{"n", " ", "n", " ", f(10)}, {false, false, true, false, true}},  // NOTES, NUMBER
        {{ext(platform::keys::kScanEnd), " ", f(10)}, {false, false, false, false, true}},
        {{f(4), ext(platform::keys::kScanHome), " ", f(10)}, {false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        press(c.keys);
        const std::optional<std::vector<bool>> marks =
            select_fields(fields(), "Look in which field(s)");
        ASSERT_TRUE(marks.has_value());
        // Slot 0 is left out of the comparison.
        EXPECT_EQ(std::vector<bool>(marks->begin() + 1, marks->end()), c.marks) << c.keys.size();
    }
    // Esc drops the marks F4 had set, yet the screen stays readable afterwards.
    press({f(4), escape()});
    EXPECT_FALSE(select_fields(fields(), "Look in which field(s)").has_value());
    EXPECT_EQ(text_at(1, 26, 29), "F i e l d   S e l e c t i o n");
    EXPECT_EQ(text_at(24, 1, 22), "Look in which field(s)");
    EXPECT_EQ(text_at(3, 4, 5), "Field");
    EXPECT_EQ(text_at(3, 20, 4), "Type");
    EXPECT_EQ(text_at(5, 1, 20), " * AMOUNT          N");  // F4 marked it
}

}  // namespace
}  // namespace qb::view::testing

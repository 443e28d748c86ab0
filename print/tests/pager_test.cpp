/*
 * Prints through the output layer in screen mode and reads the result back from the emulated rows.
 * Each test opens the screen, queues the key that the pager will wait for, sends lines and
 * compares rows. The key must be queued before the call that waits.
 */
#include <gtest/gtest.h>

#include "platform/session.h"
#include "print/output.h"
#include "print/tests/print_fixture.h"

namespace qb::testing {
namespace {

using printing::output;
class PagerTest : public PrintTest {
  protected:
    static void open_screen() {
        output().destination = printing::kScreen;
        output().device = "SCRN:";
        platform::session().printing.output_target = printing::kTargetScreenOrPrinter;
        ASSERT_TRUE(printing::open_output());
    }
    // Row `row` without its trailing blanks.
    static std::string shown(int row) {
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
        std::string text = row_text(row);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(PagerTest, WaitsBeforeUnreadLinesScrollAway) {
    open_screen();
    press({"x"});  // one wait: when line 24 would push line 1 out
    for (int i = 1; i <= 30; ++i) printing::output_line("L" + std::to_string(i));
    // Of 30 lines the last 22 remain, L9 to L30, above an empty row 23.
    EXPECT_EQ(shown(1), "L9");
    EXPECT_EQ(shown(22), "L30");
    EXPECT_EQ(shown(23), "");
    printing::finish_output();
}

TEST_F(PagerTest, FormFeedStartsANewPageAfterAWait) {
    platform::session().printing.form_feed_kind = 1;
    platform::session().printing.page_length = 66;
    open_screen();
    printing::output_line("first page");
    press({"x"});
    printing::end_of_page();
    printing::output_line("second page");
    EXPECT_EQ(shown(1), "second page");
    EXPECT_EQ(shown(2), "");
    printing::finish_output();
}

TEST_F(PagerTest, EscAtThePagerStopsThePrinting) {
    open_screen();
    press({escape()});
    EXPECT_THROW(for (int i = 1; i <= 40; ++i) printing::output_line("L" + std::to_string(i)),
                 ProgramStarted);
    EXPECT_EQ(disk().started, std::vector<std::string>({"QXMAIN"}));
}

TEST_F(PagerTest, LongLinesWrapAndControlCodesShowNothing) {
    open_screen();
    // The literal is split because E and b are hex digits: written together they would extend the
    // \x1b escape.
    printing::output_line(std::string(85, 'a') +
                          "\x1b"
                          "E"
                          "b");
    EXPECT_EQ(shown(1), std::string(80, 'a'));
    EXPECT_EQ(shown(2), "aaaaaEb");
    printing::finish_output();
}

}  // namespace
}  // namespace qb::testing

// Letter selection of saved definitions over a temporary drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/letter_selection.h"
#include "ui/main_menu_key.h"
#include "ui/tests/toolkit_fixture.h"
#include "ui/text.h"

namespace qb::testing {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;

// Empty because only its type matters: EXPECT_THROW uses it to tell this exit from any other
// exception.
struct LeftForMainMenu {};

// Stands in for the real jump to the main menu. Throwing unwinds out of the key loop in
// select_letter, so control comes back to the test.
[[noreturn]] void leave() {
    throw LeftForMainMenu{};
}

class LetterSelectionTest : public ToolkitTest {
  protected:
    // The base set-up runs first, and the drive is mapped before the session points to it. The
    // tests' files go straight into root_, which matches a data directory of a single backslash,
    // the root of C:.
    void SetUp() override {
        ToolkitTest::SetUp();
        ui::set_main_menu_return(&leave);
        root_ = map_test_drive("qb-letters");
        SessionRecord& s = platform::session();
        s.data_drive = "C:";
        s.data_dir = "\\";
        s.database.name = "CUST";
    }
    // Undoes SetUp in reverse order. The hook is cleared so that a later test cannot end up in
    // leave().
    void TearDown() override {
        fs::remove_all(root_);
        ui::set_main_menu_return(nullptr);
        ToolkitTest::TearDown();
    }
    // Binary mode keeps each "\r\n" as written. The temporary stream closes at the end of the
    // statement, so the file is complete before a menu reads it.
    void definition(char letter, const std::string& text) const {
        std::ofstream(root_ / ("CUST.SR" + std::string(1, letter)), std::ios::binary) << text;
    }
    bool exists(char letter) const {
        return fs::exists(root_ / ("CUST.SR" + std::string(1, letter)));
    }
    // The verb and the select_only flag change together, since the screen texts use the verb and
    // the flag decides whether an unused letter is accepted.
    static ui::LetterSelection searches(bool select_only) {
        ui::LetterSelection s;
        s.file_kind = "SR";
        s.noun = "Search";
        s.verb = select_only ? "Select" : "Create/Edit";
        s.title = "S a v e d   S e a r c h e s";
        s.select_only = select_only;
        return s;
    }
    static std::string row(int n) { return trim_trailing(row_text(n)); }

    fs::path root_;
};

// A page holds 16 definitions in rows 4 to 19, A to P, so the seventeenth, Q, is the smallest case
// that needs a second page.
TEST_F(LetterSelectionTest, SeventeenDefinitionsTakeTwoPages) {
    for (char c = 'A'; c <= 'Q'; ++c) definition(c, std::string("Search ") + c + "\r\n 0 \r\n");
    press({ext(keys::kScanPageDown), ext(keys::kScanPageUp), escape()});
    EXPECT_EQ(ui::select_letter(searches(false)).result, ui::kLetterEscape);
    EXPECT_EQ(row(4), "         A..       Search A");
    EXPECT_EQ(row(19), "         P..       Search P");
    EXPECT_EQ(row(25), "PgDnMore");
    EXPECT_EQ(row(24), "Press an unused letter to create a new Search");
    EXPECT_NE(row_text(21).find("Create/Edit Search  [A-Z]"), std::string::npos);

    // Ends on the second page. The empty row 5 shows that the first page's lines were wiped and
    // not just overwritten by Q.
    press({ext(keys::kScanPageDown), escape()});
    ui::select_letter(searches(true));
    EXPECT_EQ(row(4), "         Q..       Search Q");
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(row(25), "PgUpMore");
    EXPECT_EQ(row(24), "Press the letter of the Search to select");
}

// Letters are expected in upper case whichever way they were typed, and as 0 when the result
// carries no letter. Beep counts are per case, not running totals: the third case expects 1, the
// fourth 2 and the last 0.
TEST_F(LetterSelectionTest, KeysChooseExistingNewOrDefault) {
    definition('B', "Big spenders\r\n");
    definition('D', "\r\n 1 \r\n");  // an empty description
    struct Case {
        const char* what;
        bool select_only;
        bool default_allowed;
        std::vector<std::string> keys;
        int result;
        char letter;
        int beeps;
    } cases[] = {
        {"listed letter", false, false, {"b"}, ui::kLetterExisting, 'B', 0},
        {"unused letter creates", false, false, {"q"}, ui::kLetterNew, 'Q', 0},
        {"unused letter refused when select only",
         true,
         false,
         {"q", "D"},
         ui::kLetterExisting,
         'D',
         1},
        {"other keys beep", false, false, {"1", keys::f(9), escape()}, ui::kLetterEscape, 0, 2},
        {"F9 default", true, true, {keys::f(9)}, ui::kLetterDefault, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::LetterSelection s = searches(c.select_only);
        s.default_allowed = c.default_allowed;
        press(c.keys);
        const ui::LetterChoice choice = select_letter(s);
        EXPECT_EQ(choice.result, c.result);
        EXPECT_EQ(choice.letter, c.letter);
        EXPECT_EQ(static_cast<int>(sounds().size()), c.beeps);
    }
    // Rows are filled in order of the definitions found, not by letter: B takes row 4 and D row 5.
    // An empty description leaves just the letter and dots.
    EXPECT_EQ(row(5), "         D..");
}

TEST_F(LetterSelectionTest, WithoutDefinitions) {
    platform::session().keys.main_menu = ext(keys::kScanAltF10);
    // Select-only callers get -2 without any screen.
    const std::string before = row_text(1);
    // No key is queued here, so this call has to return without waiting for input.
    EXPECT_EQ(ui::select_letter(searches(true)).result, ui::kLetterNoDefinitions);
    EXPECT_EQ(row_text(1), before);

    // Enter alone accepts the letter already offered in the prompt, A.
    press({enter()});
    ui::LetterChoice choice = ui::select_letter(searches(false));
    EXPECT_EQ(choice.result, ui::kLetterNew);
    EXPECT_EQ(choice.letter, 'A');
    EXPECT_EQ(row(6), "Enter Search to create [A-Z] :  A");
    EXPECT_EQ(row(24), "Press a letter between A and Z to identify the Search");

    // The 7 is refused at Enter, not dropped when typed; otherwise the first Enter would have
    // accepted the offered A. One beep later, m is taken as M.
    press({"7", enter(), "m", enter()});
    choice = ui::select_letter(searches(false));
    EXPECT_EQ(choice.letter, 'M');
    EXPECT_EQ(sounds().size(), 1u);

    press({escape()});
    EXPECT_EQ(ui::select_letter(searches(false)).result, ui::kLetterEscape);
}

TEST_F(LetterSelectionTest, EraseAsksAndDeletesOnlyOnYes) {
    definition('C', "Old customers\r\n");
    press({"c", "N"});
    ui::erase_letter(searches(false));
    EXPECT_TRUE(exists('C'));
    EXPECT_NE(row_text(24).find("Once Search C is erased, it is gone forever!   Are you sure "),
              std::string::npos);
    // The x names no definition, so it erases nothing and the menu goes on to c. The answer y
    // counts in lower case too.
    press({"x", "c", "y"});
    ui::erase_letter(searches(false));
    EXPECT_FALSE(exists('C'));
    EXPECT_NE(row_text(21).find("Erase Search  [A-Z]"), std::string::npos);

    // C was the last file, so the menu has only a message to show, and Enter dismisses it.
    press({enter()});
    ui::erase_letter(searches(false));
    EXPECT_EQ(row(6), "No Search files found!");
}

// One definition must exist so that the key is tried in the list and not in the prompt for a new
// letter.
TEST_F(LetterSelectionTest, MainMenuKeyLeaves) {
    definition('A', "One\r\n");
    press({main_menu_key()});
    EXPECT_THROW(ui::select_letter(searches(false)), LeftForMainMenu);
}

}  // namespace
}  // namespace qb::testing

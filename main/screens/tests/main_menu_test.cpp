// The main menu: guards, the module each item starts, F1, F2 and F3.
#include <gtest/gtest.h>

#include "main/screens/tests/database_files.h"
#include "main/screens/tests/qxmain_fixture.h"
#include "platform/session.h"

namespace qb::qxmain::testing {
namespace {

// Every run() enters QXMAIN again from its start-up, but the session record outlives it. After
// open() the record holds the database name and a handover code of 1, so later runs begin at the
// main menu and their key lists start with a menu letter.
class MainMenu : public QxmainTest {
  protected:
    // Opens `db` through the directory and leaves the main menu on screen.
    void open(const TestDatabase& db) {
        write_data_file(data(), db);
        // The database is the one entry in the directory, so Enter picks it; the run then ends for
        // want of keys with the menu still on screen.
        run({key('\r')});
        ASSERT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos) << screen_text();
        // Drops starts recorded on the way here, so a test sees just those its own keys cause.
        disk().started.clear();
    }
};

TEST_F(MainMenu, ItemsStartTheirModulesWithEntryModeAndOption) {
    struct Case {
        std::vector<std::string> keys;
        const char* module;
        int handover;  // -1: not looked at
    };
    const Case cases[] = {
        {{key('v')}, "QXVIEW", 3},
        {{key('B')}, "QXVIEW", 4},
        {{key('e')}, "QXVIEW", 1},
        {{key('s')}, "QXSEARCH", -1},
        {{key('p'), key('r')}, "QXREPRTP", -1},
        {{key('p'), key('m')}, "QXLABELP", -1},
    };
    open({.name = "ALPHA", .records = 2});
    for (const Case& c : cases) {
        // A start can change the code, for instance V leaves 3; setting 1 again gives each case
        // the same way into the menu.
        platform::session().handover_code = 1;
        Ending end = run(c.keys);
        EXPECT_EQ(end.program_started, c.module) << c.keys[0];
        if (c.handover >= 0) {
            EXPECT_EQ(platform::session().handover_code, c.handover) << c.module;
        }
    }
}

TEST_F(MainMenu, OutsideModulesGiveTheDiskNoticeAndEscReturns) {
    struct Case {
        std::vector<std::string> keys;
        const char* notice;
        int option;
    };
    const Case cases[] = {
        {{key('i')}, "Module QXINDEX is NOT on current program disk.", -1},
        {{key('o')}, "Module QXSETUP is NOT on current program disk.", -1},
        {{key('u'), key('f')}, "Module QXCALC is NOT on current program disk.", 1},
        {{key('u'), key('p')}, "Module QXCOPY is NOT on current program disk.", 6},
        {{key('j'), key('s')}, "Module QXJOIN is NOT on current program disk.", 3},
        {{key('j'), key('i')}, "Module QXJOIN is NOT on current program disk.", 2},
        {{key('g'), key('d')}, "Module QXCOPY is NOT on current program disk.", 5},
        {{key('t'), key('e')}, "Module QXEXPORT is NOT on current program disk.", -1},
        {{key('d'), key('r')}, "Module QXCREATE is NOT on current program disk.", 9},
        {{key('d'), key('d')}, "Module QXCOPY is NOT on current program disk.", 4},
    };
    open({.name = "ALPHA", .records = 2});
    for (const Case& c : cases) {
        // The same keys are played twice: here they stop on the notice to check it, below they run
        // again from the main menu with Esc added, because a run can't be continued once its keys
        // are used up.
        run(c.keys);
        EXPECT_EQ(text_at(6, 1, static_cast<int>(std::string(c.notice).size())), c.notice)
            << screen_text();
        EXPECT_NE(row_text(9).find("To return to Main Menu press Esc"), std::string::npos);
        if (c.option >= 0) {
            EXPECT_EQ(platform::session().module_option, c.option) << c.notice;
        }
        std::vector<std::string> then_escape = c.keys;
        then_escape.push_back(key(27));
        run(then_escape);
        EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos) << c.notice;
    }
}

TEST_F(MainMenu, AnEmptyDatabaseRefusesWhatNeedsRecords) {
    open({.name = "EMPTY", .records = 0});
    // Each letter is run alone to read the refusal, and again with Enter to see the menu come
    // back.
    for (char letter : std::string("VBPSG")) {
        Ending end = run({key(letter)});
        EXPECT_TRUE(end.keys_ran_out) << letter;
        EXPECT_EQ(text_at(24, 1, 22), "'C:\\EMPTY' is EMPTY!  ") << letter;
        EXPECT_NE(row_text(25).find("Press Enter to Continue"), std::string::npos);
        run({key(letter), key('\r')});
        EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
        EXPECT_EQ(row_text(24).find("EMPTY"), std::string::npos) << "the menu drawn again";
    }
    EXPECT_EQ(run({key('e')}).program_started, "QXVIEW") << "Enter Data is allowed";
    // Utilities: Copy needs records, Append does not.
    run({key('u'), key('c')});
    EXPECT_EQ(text_at(24, 1, 22), "'C:\\EMPTY' is EMPTY!  ");
    run({key('u'), key('a')});
    EXPECT_NE(screen_text().find("Module QXPOST is NOT on current program disk."),
              std::string::npos);
    EXPECT_EQ(platform::session().module_option, 1);
}

TEST_F(MainMenu, PostNeedsAPrimaryIndex) {
    open({.name = "ALPHA", .records = 2});
    // ALPHA is opened without an index, so P in the J menu ends in a refusal; Enter then returns
    // to the main menu.
    run({key('j'), key('p')});
    EXPECT_EQ(text_at(6, 1, 36), "The posted Database must be indexed!");
    run({key('j'), key('p'), key('\r')});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
}

TEST_F(MainMenu, LettersOutsideTheMenuDoNothing) {
    open({.name = "ALPHA", .records = 2});
    Ending end = run({key('z'), key('1')});
    EXPECT_TRUE(end.keys_ran_out);
    EXPECT_TRUE(disk().started.empty());
}

TEST_F(MainMenu, DatabaseFormatPagesFifteenFields) {
    // Rows 6 to 20 hold fields 1 to 15, field n on row n + 5, so a sixteenth field is the least
    // that needs a second page.
    TestDatabase db{.name = "WIDE", .records = 1};
    db.fields.clear();
    for (int i = 1; i <= 16; ++i) {
        // Field 2 is the one numeric field, width 5 with 2 decimals, so row 7 differs from its
        // neighbours in type and decimals.
        db.fields.push_back({"F" + std::to_string(i), i == 2 ? 'N' : 'C', 5,
                             static_cast<std::uint8_t>(i == 2 ? 2 : 0)});
    }
    open(db);
    run({f(1)});
    EXPECT_NE(row_text(1).find("D a t a b a s e   F o r m a t"), std::string::npos);
    // 16 fields of 5 and the deletion flag, as the header counts it.
    EXPECT_EQ(text_at(3, 1, 42), "Database : WIDE         Record length : 81");
    EXPECT_EQ(text_at(6, 1, 16), " 1           F1 ");
    EXPECT_EQ(text_at(7, 27, 1), "N");
    EXPECT_EQ(text_at(7, 40, 2), " 5");
    EXPECT_EQ(text_at(7, 53, 2), " 2");
    EXPECT_EQ(text_at(20, 14, 3), "F15");
    EXPECT_NE(row_text(25).find("PgDnNext Page"), std::string::npos);
    run({f(1), page_down()});
    EXPECT_EQ(text_at(6, 1, 17), " 16          F16 ");
    // F16 stands alone on page two; row 7 must be blank, or F2 from page one would still show
    // there.
    EXPECT_EQ(text_at(7, 1, 10), std::string(10, ' '));
    EXPECT_NE(row_text(25).find("PgUpPrev Page"), std::string::npos);
    EXPECT_EQ(row_text(25).find("PgDn"), std::string::npos);
    // The second PgDn has no page to go to. One PgUp reaches page one, so the extra press wasn't
    // counted.
    run({f(1), page_down(), page_down(), page_up()});
    EXPECT_EQ(text_at(20, 14, 3), "F15");
    run({f(1), f(10)});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
}

TEST_F(MainMenu, StatusScreenShowsTheSession) {
    open({.name = "ALPHA", .records = 2});
    // Set after open(), and kept because a run that starts at the main menu does not initialise
    // the session anew.
    platform::session().ram_drive = "R";
    run({f(2)});
    EXPECT_NE(row_text(1).find("S t a t u s"), std::string::npos);
    EXPECT_EQ(text_at(3, 2, 25), "Current Database  : ALPHA");
    EXPECT_EQ(text_at(4, 40, 22), "Current Path      : C:");
    EXPECT_EQ(text_at(7, 40, 27), "Input Form        : Default");
    EXPECT_EQ(text_at(8, 40, 21), "Ram Drive         : R");
    EXPECT_EQ(text_at(11, 1, 14), std::string(1, char(16)) + "Record Number");
    EXPECT_EQ(text_at(19, 2, 22), "QUILLBASE Ver.  : 1.00");
    EXPECT_NE(row_text(21).find("System Time       : "), std::string::npos);
    run({f(2), key(27)});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
}

}  // namespace
}  // namespace qb::qxmain::testing

namespace qb::qxmain::testing {
namespace {

TEST_F(MainMenu, WithoutFieldsOnlyDatabasesTransferAndQuitAct) {
    open({.name = "ALPHA", .records = 2});
    // Only the session's count is zeroed, the file keeps its fields: the runs below start at the
    // menu without opening it again, so they see 0.
    platform::session().database.field_count = 0;
    for (char letter : std::string("VBEPSIGRMFLUJO")) {
        run({key(letter)});
        EXPECT_EQ(text_at(24, 1, 27), "'C:\\ALPHA' has no fields!  ") << letter;
    }
    run({key('t')});
    EXPECT_NE(row_text(1).find("T r a n s f e r   D a t a"), std::string::npos);
    run({key('t'), key('e')});
    EXPECT_EQ(text_at(24, 1, 27), "'C:\\ALPHA' has no fields!  ") << "Export needs fields";
    run({key('d')});
    EXPECT_NE(row_text(1).find("D a t a b a s e   O p t i o n s"), std::string::npos);
}

TEST_F(MainMenu, EqualForegroundAndBackgroundBringBackTheDefaultColours) {
    open({.name = "ALPHA", .records = 2});
    platform::session().colours = ColourTable{};
    // No keys are needed: start-up and the first drawing of the menu come before a key is read.
    run({});
    const ColourTable& colours = platform::session().colours;
    EXPECT_EQ(colours.screen.normal.foreground, 7);
    EXPECT_EQ(colours.message.highlight.foreground, 15);
    EXPECT_EQ(colours.key, 7);
    EXPECT_EQ(attr_at(3, 3), 0x07);
}

TEST_F(MainMenu, MonochromeStatusValuesAreBrightWhite) {
    open({.name = "ALPHA", .records = 2});
    platform::session().mono_marker = "M";
    run({f(2)});
    // The label starts in column 2 and is 20 characters long, so column 22 is the value's first
    // cell; 0x0F is foreground 15 on background 0.
    EXPECT_EQ(attr_at(3, 22), 0x0F);
}

TEST_F(MainMenu, EscOnTheEraseQuestionGoesToTheMainMenu) {
    open({.name = "ALPHA", .records = 2});
    run({key('d'), key('e'), key('\r'), key(27)});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
    EXPECT_TRUE(data_has("ALPHA.DBF"));
}

TEST_F(MainMenu, F9InTheDirectoryLeavesTheSystem) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    // The program really exits here, which run() can't catch. EXPECT_EXIT plays the keys in a
    // child process, so the test runner survives to check the exit code.
    EXPECT_EXIT(run({f(9)}), ::testing::ExitedWithCode(0), "");
}

TEST_F(MainMenu, EscOnTheDiskNoticeWithoutDatabaseLeavesTheSystem) {
    // Nothing was opened, so there is no main menu to return to and Esc on the notice means DOS.
    // The first run reads the text in this process; the second exits in a child.
    run({f(5)});
    EXPECT_NE(row_text(9).find("To return to DOS press Esc"), std::string::npos);
    EXPECT_EXIT(run({f(5), key(27)}), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qb::qxmain::testing

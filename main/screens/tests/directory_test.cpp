// The Database Directory: paging, the detailed list, Esc and the keys that leave it.
#include <gtest/gtest.h>

#include <cstdio>

#include "main/screens/database_directory.h"
#include "main/screens/tests/database_files.h"
#include "main/screens/tests/qxmain_fixture.h"
#include "platform/session.h"

namespace qb::qxmain::testing {
namespace {

using Directory = QxmainTest;

// Zero padding makes name order equal number order up to 999, so a test can work out which name
// stands at which place.
std::string numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "DB%03d", i);
    return name;
}

// Names run down the columns: rows 3 to 20 hold 18, and six columns twelve apart start at 1, 13
// and so on up to 61. That makes 108 per page, so DB107 fills the last place and DB108 is alone on
// page two.
TEST_F(Directory, OneHundredAndNineDatabasesPageByOneHundredAndEight) {
    for (int i = 0; i < 109; ++i) write_data_file(data(), {.name = numbered(i), .records = 1});
    run({});
    EXPECT_EQ(text_at(3, 1, 5), "DB000");
    EXPECT_EQ(text_at(20, 1, 5), "DB017");
    EXPECT_EQ(text_at(3, 13, 5), "DB018");
    EXPECT_EQ(text_at(20, 61, 5), "DB107");
    EXPECT_EQ(row_text(24).substr(0, 14), "PgDnpage ahead");
    run({page_down()});
    EXPECT_EQ(text_at(3, 1, 5), "DB108");
    // The row below must be blank, which shows that the names of the first page were wiped before
    // the second was drawn.
    EXPECT_EQ(text_at(4, 1, 5), "     ");
    EXPECT_EQ(row_text(24).substr(0, 17), "PgUppage back    ");
    EXPECT_EQ(row_text(24).find("PgDn"), std::string::npos);
    // Enter takes the first name of the page on view, so the database that opens tells which page
    // the paging keys ended on.
    run({page_down(), page_down(), key('\r')});
    EXPECT_EQ(text_at(3, 3, 27), "Current Database  : C:DB108") << "PgDn stays on the last page";
    platform::session().database.name.clear();  // back to the directory at the next start
    run({page_down(), page_up(), key('\r')});
    EXPECT_EQ(text_at(3, 3, 27), "Current Database  : C:DB000");
}

// The version byte decides what a row shows: 3 and 0x83 give count and date, while 2 and 0x30 give
// a message in their place. Years count from 1900, so 87 prints as 1987 and 126 as 2026.
TEST_F(Directory, DetailedListReadsEachHeader) {
    write_data_file(
        data(), {.name = "ALPHA", .records = 42, .version = 3, .year = 87, .month = 6, .day = 9});
    // The memo variant, version 0x83, must be listed like a plain data file.
    write_data_file(data(), {.name = "MEMO",
                             .fields = {{"NOTE", 'M', 10, 0}},
                             .records = 7,
                             .version = 0x83,
                             .year = 126,
                             .month = 12,
                             .day = 1});
    write_data_file(data(), {.name = "OLD", .records = 1, .version = 2});
    write_data_file(data(), {.name = "ZZZ", .records = 1, .version = 0x30});
    run({f(8)});
    EXPECT_EQ(text_at(4, 10, 48), "Database           Record count    Last modified");
    EXPECT_EQ(text_at(5, 10, 47), "ALPHA                      42        06/09/1987");
    EXPECT_EQ(text_at(6, 10, 47), "MEMO                        7        12/01/2026");
    EXPECT_EQ(text_at(7, 29, 23), "dBase II Database file!");
    EXPECT_EQ(text_at(8, 29, 26), "Not a QUILLBASE data file!");
    EXPECT_EQ(attr_at(7, 29), attr_of(qb::testing::kMessageNormal));
    EXPECT_NE(row_text(25).find("F8Detail off"), std::string::npos);
    // The second F8 undoes the first. The label names what the key would do next, so "Detail on"
    // means that the brief list is showing, with MEMO as second name in row 4.
    run({f(8), f(8)});
    EXPECT_NE(row_text(25).find("F8Detail on "), std::string::npos);
    EXPECT_EQ(text_at(4, 1, 4), "MEMO");
}

// Detailed rows start at row 5 and hold one database each. With sixteen to a page, the seventeenth
// name, DB016, stands alone on the second page.
TEST_F(Directory, DetailedListPagesBySixteen) {
    for (int i = 0; i < 17; ++i) write_data_file(data(), {.name = numbered(i), .records = 1});
    run({f(8), page_down()});
    EXPECT_EQ(text_at(5, 10, 5), "DB016");
    EXPECT_EQ(text_at(6, 10, 5), "     ");
}

TEST_F(Directory, AVanishedDataFileIsNamedUnreadable) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    // A file of zero bytes is still found by the directory but has no header to read. It sorts
    // after ALPHA and therefore takes row 6.
    write_text_file(data() / "GONE.DBF", "");
    run({f(8)});
    EXPECT_EQ(text_at(6, 29, 22), "Cannot read this file!");
}

TEST_F(Directory, EscReturnsToThePreviousDatabaseOnly) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    write_data_file(data(), {.name = "BETA", .records = 2});
    // With no database to go back to, Esc sounds the buzzer and the directory waits for another
    // key, so the run ends for lack of keys instead of leaving the screen.
    Ending end = run({key(27)});
    EXPECT_TRUE(end.keys_ran_out);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"100 15"})) << "no previous database: buzz";
    // Open BETA, then Databases / Select and Esc: BETA again.
    run({key(27), down(), key('\r'), key('d'), key('s'), key(27)});
    EXPECT_EQ(text_at(3, 3, 26), "Current Database  : C:BETA") << screen_text();
}

// Neither module is present in the test setup, so the message that names the missing one shows
// which module the key tried to start.
TEST_F(Directory, FunctionKeysStartModulesOrLeave) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    run({f(3)});
    EXPECT_NE(screen_text().find("Module QXIMPORT is NOT on current program disk."),
              std::string::npos);
    EXPECT_NE(row_text(9).find("To return to DOS press Esc"), std::string::npos);
    run({f(5)});
    EXPECT_NE(screen_text().find("Module QXCREATE is NOT on current program disk."),
              std::string::npos);
    // A start that failed must not leave an option behind in the session.
    EXPECT_EQ(platform::session().module_option, 0);
}

}  // namespace
}  // namespace qb::qxmain::testing

namespace qb::qxmain::testing {
namespace {

// F8 switches the detailed list on before F4 leaves the directory. The label "Detail on" at the
// end therefore proves that the new directory came up brief and did not inherit the earlier
// setting.
TEST_F(Directory, AfterDriveSelectionTheListStartsOverBrief) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    std::filesystem::create_directories(data() / "DATA");
    write_data_file(data() / "DATA", {.name = "INNER", .records = 5});
    std::vector<std::string> keys = {f(8), f(4), key('\r')};
    // Every character becomes a key string of its own, as the fixture's key list expects one entry
    // per key press.
    for (char c : std::string("data")) keys.emplace_back(1, c);
    keys.push_back(f(10));
    run(keys);
    EXPECT_EQ(text_at(3, 1, 5), "INNER") << screen_text();
    EXPECT_NE(row_text(1).find("D a t a b a s e     D i r e c t o r y"), std::string::npos);
    EXPECT_NE(row_text(25).find("F8Detail on "), std::string::npos);
}

}  // namespace
}  // namespace qb::qxmain::testing

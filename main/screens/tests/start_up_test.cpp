// Start-up: the notice without databases, the directory, the main menu after a pick.
#include <gtest/gtest.h>

#include <filesystem>

#include "main/screens/tests/database_files.h"
#include "main/screens/tests/qxmain_fixture.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb::qxmain::testing {
namespace {

using StartUp = QxmainTest;

TEST_F(StartUp, NoDatabaseShowsTheNotice) {
    // Without keys the program stops at its first wait for one, so this is the first screen it
    // shows.
    Ending end = run({});
    EXPECT_TRUE(end.keys_ran_out);
    EXPECT_NE(row_text(1).find("N o t i c e"), std::string::npos);
    EXPECT_EQ(text_at(6, 1, 18), "No Database Files!");
    EXPECT_EQ(text_at(7, 1, 16), "Directory : C:\\ ");
    const std::string legend = "F3Import   F4Change Drive/Path   F5Create Database    ESCDOS ";
    // Only the start of row 25 is compared, as long as the legend itself.
    EXPECT_EQ(row_text(25).substr(0, legend.size()), legend);
}

TEST_F(StartUp, ListsTheDatabasesAndOpensThePickedOne) {
    write_data_file(data(), {.name = "ALPHA", .records = 3});
    write_data_file(data(), {.name = "BETA", .records = 40000});
    // This run stops in the directory with nothing opened, so the next one begins there again and
    // Enter picks the first entry, ALPHA.
    run({});
    EXPECT_NE(row_text(1).find("D a t a b a s e     D i r e c t o r y"), std::string::npos);
    EXPECT_EQ(text_at(3, 1, 8), "ALPHA   ");
    EXPECT_EQ(text_at(4, 1, 8), "BETA    ");
    EXPECT_EQ(text_at(25, 1, 77),
              "F3Import    F4Change Drive/Path    F5Create Database    F8Detail on     F9DOS");

    Ending end = run({key('\r')});
    EXPECT_TRUE(end.keys_ran_out);
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos) << screen_text();
    EXPECT_EQ(text_at(3, 3, 27), "Current Database  : C:ALPHA");
    EXPECT_EQ(text_at(4, 3, 22), "Records On File   : 3 ");
    EXPECT_EQ(text_at(3, 40, 29), "Primary Index : Record Number");
    EXPECT_EQ(text_at(4, 40, 19), "View Mode     : All");
    EXPECT_EQ(text_at(8, 10, 16), "View/Change Data");
    EXPECT_EQ(text_at(18, 46, 4), "Quit");
    EXPECT_EQ(platform::session().handover_code, 1);
    EXPECT_TRUE(std::filesystem::exists(programs() / "QX.CFG"));
    EXPECT_TRUE(data_has("ALPHA.DRF")) << "settings created with defaults";
}

TEST_F(StartUp, TypedNameIsCheckedAgainstTheList) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    write_data_file(data(), {.name = "BETA", .records = 40000});
    // "x": not listed, the beep, edited again; then "beta" (lower case) is BETA.
    std::vector<std::string> keys = {key('x'), key('\r')};
    // No key is sent to clear the rejected x, yet the name read is BETA: typing starts the entry
    // afresh.
    for (const std::string& k : typed("beta")) keys.push_back(k);
    keys.push_back(key('\r'));
    run(keys);
    EXPECT_EQ(text_at(3, 3, 26), "Current Database  : C:BETA");
    // As a signed 16-bit number 40000 would show as -25536.
    EXPECT_EQ(text_at(4, 3, 25), "Records On File   : 40000") << "unsigned above 32767";
}

TEST_F(StartUp, ANonzeroHandoverWithoutNameStillInitialises) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    // The code alone doesn't skip the directory; the session must also name an open database.
    platform::session().handover_code = 3;
    run({});
    EXPECT_NE(row_text(1).find("D a t a b a s e     D i r e c t o r y"), std::string::npos);
}

TEST_F(StartUp, ReturningWithAHandoverGoesStraightToTheMainMenu) {
    write_data_file(data(), {.name = "ALPHA", .records = 2});
    run({key('\r')});
    ASSERT_EQ(platform::session().handover_code, 1);
    // The settings file is the tell-tale: opening a database without one creates it, so its
    // absence after the second run shows that the database was not opened again.
    std::filesystem::remove(data() / "ALPHA.DRF");
    run({});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
    EXPECT_FALSE(data_has("ALPHA.DRF")) << "not re-opened";
}

}  // namespace
}  // namespace qb::qxmain::testing

namespace qb::qxmain::testing {
namespace {

TEST_F(StartUp, AnUnreadableDataLocationIsReportedThenTheDrivesDirectoryIsOffered) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    // No such folder exists under the test drive, so reading the data location fails.
    platform::session().data_dir = "\\GONE\\";
    platform::session().database.name = "ALPHA";
    run({});
    EXPECT_EQ(text_at(24, 1, 30), "Error reading data base drive.");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"1000 30"}));
    // The first run stopped at the message. This one meets it again and Enter passes it; start-up
    // then falls back to an empty data_dir, the drive's current directory, and drops the database
    // name that belonged to the old location.
    run({key('\r')});
    EXPECT_EQ(text_at(3, 1, 5), "ALPHA") << "the directory of the drive's current directory";
    EXPECT_TRUE(platform::session().data_dir.empty());
    EXPECT_TRUE(platform::session().database.name.empty());
}

TEST_F(StartUp, AFloppyThatLostTheOpenDatabaseIsAskedBack) {
    // A reference into the live configuration, so these assignments change the drive table itself.
    platform::DriveMapping& a = platform::platform_config().drives[1];
    a.letter = 'A';
    // Inside data(), so TearDown removes it with the rest.
    a.host_root = (data() / "FLOPPY").string();
    std::filesystem::create_directories(data() / "FLOPPY");
    write_data_file(data() / "FLOPPY", {.name = "ALPHA", .records = 1});
    platform::session().data_drive = "A:";
    run({key('\r')});
    ASSERT_EQ(text_at(3, 3, 27), "Current Database  : A:ALPHA");
    // Moving the file out of A:'s folder while the session still names it imitates a changed disk.
    // The loss is noticed when D and then S ask for another database.
    std::filesystem::rename(data() / "FLOPPY" / "ALPHA.DBF", data() / "ALPHA.DBF");
    run({key('d'), key('s')});
    EXPECT_EQ(text_at(6, 1, 30), "Database ALPHA is still open  ");
    EXPECT_EQ(text_at(8, 1, 52), "Re-insert the data disk that contains database ALPHA");
    // Enter checks again (still missing); Esc goes back to the main menu by starting QXMAIN.
    platform::session().handover_code =
        1;  // as the first run left it before it stopped in the prompt
    Ending end = run({key('d'), key('s'), key('\r'), key(27)});
    EXPECT_EQ(end.program_started, "QXMAIN");
    EXPECT_EQ(platform::session().database.name, "ALPHA") << "nothing closed";
}

}  // namespace
}  // namespace qb::qxmain::testing

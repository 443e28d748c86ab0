// Drive Selection, the Status screen with indexes and the search list, and the closing banner.
#include <gtest/gtest.h>

#include <filesystem>

#include "main/screens/leave_system.h"
#include "main/screens/tests/database_files.h"
#include "main/screens/tests/qxmain_fixture.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;

class DriveStatus : public QxmainTest {
  protected:
    // Joins the parts in order, so that single keys and the result of typed() can be mixed in one
    // run.
    std::vector<std::string> keys_of(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // A second drive D: over its own folder.
    fs::path map_drive_d(bool read_only) {
        fs::path root = data() / "DRIVE-D";
        fs::create_directories(root);
        // Takes the second slot of the drive table and leaves C: in the first. The folder lies
        // inside C:'s own, so a test can also reach it through data().
        platform::DriveMapping& d = platform::platform_config().drives[1];
        d.letter = 'D';
        d.read_only = read_only ? 1 : 0;
        d.host_root = root.string();
        return root;
    }
};

TEST_F(DriveStatus, TypedPathIsNormalisedTestedAndTaken) {
    // The two folders hold different databases, so the first name in the directory tells which
    // path is in force.
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    fs::create_directories(data() / "DATA");
    write_data_file(data() / "DATA", {.name = "INNER", .records = 5});
    run({f(4)});
    EXPECT_NE(row_text(1).find("D r i v e   S e l e c t i o n"), std::string::npos);
    EXPECT_EQ(text_at(6, 1, 10), "Drive  : C");
    EXPECT_EQ(text_at(8, 1, 10), "Path   : \\");
    EXPECT_EQ(text_at(24, 1, 41), "Select the drive of the Database you want");
    // Blanks at both ends, lower case and missing backslashes are all put right: " data " is
    // stored as "\DATA\".
    run(keys_of({{f(4), key('\r')}, typed(" data "), {f(10)}}));
    EXPECT_EQ(platform::session().data_dir, "\\DATA\\");
    EXPECT_EQ(text_at(3, 1, 5), "INNER") << screen_text();
    EXPECT_FALSE(data_has("DATA/QX.TST")) << "the test file is removed again";
}

TEST_F(DriveStatus, AnEmptiedPathBecomesTheRoot) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    fs::create_directories(data() / "DATA");
    write_data_file(data() / "DATA", {.name = "INNER", .records = 5});
    platform::session().data_dir = "\\DATA\\";
    // Key 127 empties the whole field. Had it removed a single character, the rest of "\DATA\"
    // would still lead to INNER instead of ALPHA.
    run({f(4), key('\r'), key(127), f(10)});
    EXPECT_EQ(platform::session().data_dir, "\\");
    EXPECT_EQ(text_at(3, 1, 5), "ALPHA") << screen_text();
}

TEST_F(DriveStatus, AnUnreachablePathIsRefusedAndTheOldOneKept) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    // The keys end while the error is showing, so the check of data_dir proves that a path is not
    // stored before it has been tested.
    run(keys_of({{f(4), key('\r')}, typed("nowhere"), {f(10)}}));
    EXPECT_EQ(text_at(24, 1, 37), "Error reading drive/path: C:\\NOWHERE\\");
    EXPECT_EQ(platform::session().data_dir, "\\");
    run(keys_of({{f(4), key('\r')}, typed("nowhere"), {f(10), key('\r'), key(27)}}));
    EXPECT_EQ(text_at(3, 1, 5), "ALPHA") << "Esc: back to the same directory";
}

TEST_F(DriveStatus, DriveLettersChangeThePathOrAreRefused) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    fs::path d = map_drive_d(true);
    fs::create_directories(d / "SUB");
    write_data_file(d / "SUB", {.name = "ONDISK", .records = 2});
    // The drive table keeps the directory without its leading backslash; the session's data_dir
    // has one, so "SUB\" must arrive there as "\SUB\".
    platform::platform_config().drives[1].current_dir = "SUB\\";
    // A digit beeps; "b" is not a drive: "Drive Error  ".
    run({f(4), key('1'), key('\r'), key('b'), key('\r')});
    EXPECT_EQ(text_at(24, 1, 13), "Drive Error  ");
    // "d" takes D:'s current directory; F10 at once accepts it after the insert-disk prompt,
    // although the drive is write-protected.
    run({f(4), key('d'), f(10)});
    EXPECT_EQ(text_at(24, 1, 28), "Insert new disk in drive : D");
    run({f(4), key('d'), f(10), key('\r')});
    EXPECT_EQ(platform::session().data_drive, "D:");
    EXPECT_EQ(platform::session().data_dir, "\\SUB\\");
    EXPECT_EQ(text_at(3, 1, 6), "ONDISK") << screen_text();
}

TEST_F(DriveStatus, FixedDiskNeverAsksForADisk) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    map_drive_d(false);
    write_data_file(data() / "DRIVE-D", {.name = "DBASE", .records = 2});
    // With this flag set, the keys that stopped at the insert-disk prompt in the test above now go
    // straight through to D: without a closing Enter.
    platform::session().fixed_disk_flag = 1;
    run({f(4), key('d'), f(10)});
    EXPECT_EQ(platform::session().data_drive, "D:");
    EXPECT_EQ(text_at(3, 1, 5), "DBASE");
}

TEST_F(DriveStatus, IndexesOnTheMainMenuAndTheStatusScreen) {
    TestDatabase db{.name = "PEOPLE", .records = 3};
    // The widths must agree with the keys below: 5 for ZIP, 12 for LAST, and 12 + 12 = 24 for the
    // joined names.
    db.fields = {{"LAST", 'C', 12, 0}, {"FIRST", 'C', 12, 0}, {"ZIP", 'C', 5, 0}};
    write_data_file(data(), db);
    write_index_file(data(), "BYZIP", "ZIP", 5, record_keys(3, {5}));
    write_index_file(data(), "BYNAME", "UPPER(LAST)+UPPER(FIRST)", 24, record_keys(3, {12, 12}));
    write_index_file(data(), "BYLAST", "LAST", 12, record_keys(3, {12}));
    // The primary index counts from 1, so 2 selects BYNAME. The flags show up in braces on the
    // Status screen: 1 gives U, 0 gives A, and 3 gives E, while the added 4 puts character 155 in
    // the second place.
    write_settings_file(data(), "PEOPLE", {"BYZIP", "BYNAME", "BYLAST"}, 2, {1, 3 | 4, 0});
    run({key('\r')});
    // The label takes 16 columns and the expression is cut to 20, so the text ends at column 75
    // and column 76 must be blank.
    EXPECT_EQ(text_at(3, 40, 36), "Primary Index : UPPER(LAST)+UPPER(FI") << screen_text();
    EXPECT_EQ(text_at(3, 76, 1), " ") << "twenty characters at most";
    run({f(2)});
    EXPECT_EQ(text_at(12, 2, 20), "BYZIP    {U }: ZIP  ");
    EXPECT_EQ(text_at(13, 2, 39),
              std::string("BYNAME   {E") + char(155) + "}: UPPER(LAST)+UPPER(FIRST)");
    EXPECT_EQ(text_at(14, 2, 19), "BYLAST   {A }: LAST");
    EXPECT_EQ(text_at(13, 1, 1), std::string(1, char(16))) << "pointer on the primary index";
    // Row 11 is the line for record number order, which carries the pointer when no index is
    // primary; the indexes follow from row 12.
    EXPECT_EQ(text_at(11, 1, 1), " ");
}

TEST_F(DriveStatus, SearchListInUseAndTurnedOff) {
    write_data_file(data(), {.name = "ALPHA", .records = 9});
    // The explicit length is needed because the text contains zero bytes, at the first of which a
    // plain literal would end. The list reports 4 records, unlike the data file's 9, so the two
    // counts cannot be confused.
    write_text_file(data() / "ALPHA.SLT", std::string("\x04\x00\x01\x00", 4));
    run({key('\r')});
    // Set after the first run has opened ALPHA, so that the next one starts with a database and
    // its search list in use.
    platform::session().search_list_state = 1;
    run({});
    EXPECT_EQ(text_at(3, 40, 27), "Primary Index : Search List");
    EXPECT_EQ(text_at(5, 3, 21), "Records in List   : 4");
    EXPECT_NE(row_text(25).find("F3Turn off Search List"), std::string::npos);
    run({f(2)});
    EXPECT_EQ(text_at(12, 1, 12), std::string(1, char(16)) + "Search List");
    run({f(3)});
    // Turned off is -1 and not 0: the list is out of use, yet the Status screen goes on showing
    // it.
    EXPECT_EQ(platform::session().search_list_state, -1);
    EXPECT_EQ(text_at(3, 40, 29), "Primary Index : Record Number");
    EXPECT_EQ(row_text(25).find("F3"), std::string::npos);
    run({f(2)});
    EXPECT_EQ(text_at(12, 1, 12), " Search List") << "shown without the pointer";
    EXPECT_EQ(text_at(11, 1, 1), std::string(1, char(16)));
}

TEST_F(DriveStatus, ClosingBannerAsWritten) {
    draw_closing_banner();
    // An offset into the row's text counts from 0, so 31 is screen column 32, while text_at and
    // attr_at count from 1.
    EXPECT_EQ(row_text(1).find("B r e n n i c k"), 31u);
    EXPECT_EQ(text_at(5, 1, 16), "End of QUILLBASE");
    EXPECT_EQ(attr_at(5, 1), 0x0F);
    EXPECT_EQ(text_at(7, 1, 33), "Brennick Corporation reminds you:");
    EXPECT_EQ(text_at(9, 1, 69),
              "1. Power failures and disk failures can cause data loss.  Please make");
    EXPECT_EQ(text_at(10, 1, 73),
              "   FREQUENT backup copies of your data files to avoid possible data loss.");
    EXPECT_EQ(text_at(12, 1, 64),
              "2. ALWAYS exit from QUILLBASE by using the \"Quit\" command on the");
    EXPECT_EQ(text_at(13, 1, 13), "   Main Menu.");
    EXPECT_EQ(text_at(15, 1, 68),
              "3. NEVER turn off the power to your computer before exiting properly");
    EXPECT_EQ(text_at(16, 1, 18), "   from QUILLBASE.");
    // Row 20 lies below the text and shows the colour the screen was cleared to, not that of a
    // printed line.
    EXPECT_EQ(attr_at(20, 1), 0x07);
    platform::session().display_type = 4;
    draw_closing_banner();
    EXPECT_EQ(attr_at(20, 1), 0x03) << "cyan on black for display type 4";
}

TEST_F(DriveStatus, QuitEndsTheSession) {
    write_data_file(data(), {.name = "ALPHA", .records = 1});
    run({key('\r')});
    // Quit ends the process, so gtest runs this statement in a child process and compares its exit
    // code. The run before it opens ALPHA, because "q" has to reach the main menu and not the
    // directory.
    EXPECT_EXIT(run({key('q')}), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qb::qxmain::testing

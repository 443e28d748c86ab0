// Erase and rename: every side file goes or moves, index files stay as the settings list them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "main/screens/tests/database_files.h"
#include "main/screens/tests/qxmain_fixture.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;

// The tests build complete sets of files, open one database and then give keys from the main menu,
// comparing the folder's contents afterwards.
class EraseRename : public QxmainTest {
  protected:
    // A database with one file of every kind next to it, listing the index BYNAME.
    void full_database(const std::string& name) {
        write_data_file(data(), {.name = name, .records = 2});
        // The index name begins with "BY" and not with the database name, so it is tied to the
        // database through the settings file alone. Erasing has to follow that list, and renaming
        // has to leave the name as it is.
        write_index_file(data(), "BY" + name, "NAME", 10, record_keys(2, {10}));
        write_settings_file(data(), name, {"BY" + name}, 0);
        for (const char* ext :
             {".DBT", ".RUL", ".SLT", ".BRW", ".IFA", ".IFB", ".RPC", ".SRA", ".LBZ"}) {
            write_text_file(data() / (name + ext), name + ext);
        }
    }
    // Names of plain files directly in the data folder, without subdirectories. The set is sorted
    // and free of duplicates, so two snapshots can be compared as they are.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(data())) {
            if (entry.is_regular_file()) names.insert(entry.path().filename().string());
        }
        return names;
    }
    // Opens `name` (the first database of the directory is picked by typing its name).
    void open(const std::string& name) {
        std::vector<std::string> keys = typed(name);
        keys.push_back(key('\r'));
        run(keys);
        ASSERT_NE(row_text(3).find("C:" + name), std::string::npos) << screen_text();
        // Forgets what was started while opening, so a test that looks at the list sees its own
        // actions alone.
        disk().started.clear();
    }
    static std::vector<std::string> keys_of(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

TEST_F(EraseRename, ErasingAnotherDatabaseRemovesAllItsFiles) {
    full_database("ALPHA");
    full_database("CUST");
    open("ALPHA");
    // Typing "cust" picks the database in the erase list, the first Enter takes it, and "y" with
    // another Enter answers the question.
    run(keys_of({{key('d'), key('e')}, typed("cust"), {key('\r'), key('y'), key('\r')}}));
    EXPECT_NE(row_text(1).find("D a t a b a s e   O p t i o n s"), std::string::npos)
        << screen_text();
    for (const std::string& file : files()) {
        // The search from position 0 matches names that begin with CUST. BYCUST.NDX would slip
        // through, which is why the index is checked separately below.
        EXPECT_EQ(file.rfind("CUST", 0), std::string::npos) << file << " left behind";
    }
    EXPECT_FALSE(data_has("BYCUST.NDX"));
    EXPECT_FALSE(data_has("BYCUST.NDJ"));
    EXPECT_TRUE(data_has("BYALPHA.NDX"));
    EXPECT_TRUE(data_has("ALPHA.IFA"));
    EXPECT_EQ(platform::session().database.name, "ALPHA");
}

TEST_F(EraseRename, TheEraseListAndItsQuestion) {
    full_database("ALPHA");
    open("ALPHA");
    run({key('d'), key('e')});
    EXPECT_NE(row_text(1).find("E r a s e   D a t a b a s e"), std::string::npos);
    // The blanks after the label are part of the check: no paging key may be offered when a single
    // database is listed.
    EXPECT_EQ(row_text(25).substr(0, 16), "F8Detail on     ");
    EXPECT_EQ(row_text(25).find("F9"), std::string::npos);
    run({key('d'), key('e'), key('\r')});
    EXPECT_EQ(text_at(24, 1, 28), "Erase Database       : ALPHA");
    EXPECT_EQ(text_at(25, 1, 23), "Are You Sure?  [Y/N] : ");
    // "x" is refused with the beep; "n" keeps everything and goes to the main menu.
    run({key('d'), key('e'), key('\r'), key('x'), key('\r'), key('n'), key('\r')});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
    EXPECT_TRUE(data_has("ALPHA.DBF"));
}

TEST_F(EraseRename, ErasingTheCurrentDatabaseSaysSoAndSelectsAnother) {
    full_database("ALPHA");
    open("ALPHA");
    run({key('d'), key('e'), key('\r'), key('y'), key('\r')});
    EXPECT_EQ(text_at(6, 1, 32), "You erased the current Database!");
    // Compared with the session's own colours, so the check does not depend on which colour table
    // is loaded.
    EXPECT_EQ(attr_at(6, 1), attr_of(platform::session().colours.message.highlight));
    // The further Enter leaves the message. ALPHA was the only database, so there is none to
    // select and the directory shows its empty notice.
    run({key('d'), key('e'), key('\r'), key('y'), key('\r'), key('\r')});
    EXPECT_EQ(text_at(6, 1, 18), "No Database Files!") << screen_text();
    // The text after << is evaluated only when the check fails, so begin() is not dereferenced on
    // an empty set.
    EXPECT_TRUE(files().empty()) << *files().begin();
}

TEST_F(EraseRename, ADriveThatTakesNoChangesKeepsTheDatabaseOpen) {
    full_database("ALPHA");
    open("ALPHA");
    const std::set<std::string> before = files();
    // Protected after the database has been opened, so the refusal can come from the erase alone.
    platform::platform_config().drives[0].read_only = 1;
    run({key('d'), key('e'), key('\r'), key('y'), key('\r')});
    EXPECT_EQ(text_at(6, 1, 56), "Database ALPHA could not be erased: Disk write-protected")
        << screen_text();
    // The whole set must be unchanged: a refused erase may not have removed some side files before
    // it gave up.
    EXPECT_EQ(files(), before);
    EXPECT_EQ(platform::session().database.name, "ALPHA");
    run({key('d'), key('e'), key('\r'), key('y'), key('\r'), key('\r')});
    EXPECT_NE(row_text(3).find("C:ALPHA"), std::string::npos) << screen_text();
}

TEST_F(EraseRename, RenameMovesEverySideFileAndKeepsIndexNames) {
    full_database("ALPHA");
    open("ALPHA");
    run(keys_of({{key('d'), key('n')}, typed("beta"), {key('\r')}}));
    EXPECT_EQ(text_at(3, 3, 26), "Current Database  : C:BETA") << screen_text();
    // Eleven files take the new name. BYALPHA.NDX keeps its own, because the settings file, now
    // BETA.DRF, lists the index by that name.
    std::set<std::string> expected = {"BETA.DBF", "BETA.DBT", "BETA.DRF", "BETA.RUL",
                                      "BETA.SLT", "BETA.BRW", "BETA.IFA", "BETA.IFB",
                                      "BETA.RPC", "BETA.SRA", "BETA.LBZ", "BYALPHA.NDX"};
    std::set<std::string> moved = files();
    moved.erase("BYALPHA.NDJ");  // the index's journal, when the engine keeps one, stays too
    EXPECT_EQ(moved, expected);
    EXPECT_EQ(platform::session().database.index_count, 1)
        << "the index still opens by its own name";
}

TEST_F(EraseRename, RenameRefusesTakenAndIllegalNames) {
    full_database("ALPHA");
    write_data_file(data(), {.name = "BETA", .records = 1});
    open("ALPHA");
    run(keys_of({{key('d'), key('n')}, typed("beta"), {key('\r')}}));
    EXPECT_EQ(text_at(24, 1, 36), "Enter new name for Database ALPHA : ");
    // The answer is padded to 18 columns, so a longer text that stood there before leaves nothing
    // behind.
    EXPECT_EQ(text_at(25, 1, 18), "Duplicate Name!   ");
    EXPECT_EQ(attr_at(25, 1), attr_of(platform::session().colours.message.highlight));
    run(keys_of({{key('d'), key('n')}, typed("a-b"), {key('\r')}}));
    EXPECT_EQ(text_at(25, 1, 18), "Illegal Name!     ");
    // A further Enter after the refusal gives up and returns to the main menu, with the data file
    // and the side files under their old names.
    run(keys_of({{key('d'), key('n')}, typed("a-b"), {key('\r'), key('\r')}}));
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
    EXPECT_TRUE(data_has("ALPHA.DBF"));
    EXPECT_TRUE(data_has("ALPHA.IFA"));
}

TEST_F(EraseRename, RenameOntoATakenSideFileWarnsAndGoesOn) {
    full_database("ALPHA");
    // One side file of the new name exists but no BETA.DBF, so the name itself counts as free and
    // the clash appears while the files are being moved.
    write_text_file(data() / "BETA.IFA", "someone else's form");
    open("ALPHA");
    // The warning waits until a key is waiting: the trailing "z" ends the wait at once.
    run(keys_of({{key('d'), key('n')}, typed("beta"), {key('\r'), key('z')}}));
    EXPECT_EQ(text_at(3, 3, 26), "Current Database  : C:BETA");
    EXPECT_TRUE(data_has("ALPHA.IFA")) << "kept under its old name";
    // These two show that the clash held back a single file and that the other moves went ahead.
    EXPECT_TRUE(data_has("BETA.IFB"));
    EXPECT_TRUE(data_has("BETA.DRF"));
}

// This list runs across the rows, unlike the directory: five names in each of rows 3 to 22 make
// 100 per page. N104 thus ends the first row, N199 ends the page, and N200 to N204 fill one row of
// the next.
TEST_F(EraseRename, RenamePagesTheNameList) {
    for (int i = 0; i < 105; ++i) {
        write_data_file(data(), {.name = "N" + std::to_string(100 + i), .records = 1});
    }
    open("N100");
    run({key('d'), key('n')});
    EXPECT_NE(row_text(1).find("R e n a m e   D a t a b a s e"), std::string::npos);
    EXPECT_EQ(text_at(3, 1, 4), "N100");
    EXPECT_EQ(text_at(3, 64, 4), "N104");
    EXPECT_EQ(text_at(22, 64, 4), "N199");
    EXPECT_EQ(row_text(25).substr(0, 13), "PgDnNext Page");
    run({key('d'), key('n'), page_down()});
    EXPECT_EQ(text_at(3, 1, 4), "N200");
    // The five remaining names fit in row 3, so row 4 must have been cleared of the previous page.
    EXPECT_EQ(text_at(4, 1, 4), "    ");
    EXPECT_EQ(row_text(25).substr(0, 16), "PgUpPrev Page   ");
    run({key('d'), key('n'), page_down(), key(27)});
    EXPECT_NE(row_text(1).find("M A I N   M E N U"), std::string::npos);
}

}  // namespace
}  // namespace qb::qxmain::testing

namespace qb::qxmain::testing {
namespace {

// The 200 names from A1000 to A1199 sort before ZZZ, which is therefore the 201st and not in the
// list. The clash can be found only by looking in the folder itself.
TEST_F(EraseRename, RenameFindsATakenNameBeyondTheListedTwoHundred) {
    for (int i = 0; i < 200; ++i) {
        write_data_file(data(), {.name = "A" + std::to_string(1000 + i), .records = 1});
    }
    // The contents are plain text and not a data file, since the mere existence of the name has to
    // be enough for a refusal.
    write_text_file(data() / "ZZZ.DBF", "keep me");
    open("A1000");
    run(keys_of({{key('d'), key('n')}, typed("zzz"), {key('\r')}}));
    EXPECT_EQ(text_at(25, 1, 18), "Duplicate Name!   ");
    EXPECT_TRUE(data_has("A1000.DBF"));
}

}  // namespace
}  // namespace qb::qxmain::testing

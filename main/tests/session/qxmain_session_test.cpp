// Whole sessions through the launcher: QXMAIN starting, chaining to the other programs and back,
// and ending with the closing banner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "demo/demo_database.h"
#include "engine/ndx_journal.h"
#include "main/screens/tests/database_files.h"
#include "main/tests/session/session_steps.h"
#include "tests/session_helper.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

void write_demo(const Session& s) {
    std::string csv = read_text(QB_DEMO_CSV_PATH);
    ASSERT_FALSE(csv.empty()) << QB_DEMO_CSV_PATH;
    ASSERT_EQ(demo::write_demo_database(csv, s.data_dir().string()), "");
}

TEST(QxmainSession, WithoutDatabasesTheNoticeAndEscLeaveWithTheBanner) {
    Session s;
    s.type(s.snap("notice.txt") + "<Esc>");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    std::string notice = read_text(s.root() / "notice.txt");
    EXPECT_NE(notice.find("No Database Files!"), std::string::npos) << notice;
    EXPECT_TRUE(r.shows("End of QUILLBASE")) << r.screen_text();
    EXPECT_TRUE(r.shows("2. ALWAYS exit from QUILLBASE by using the \"Quit\" command on the"));
}

TEST(QxmainSession, TheDemoDatabaseThroughTheMenusAndTheModules) {
    Session s;
    write_demo(s);
    s.type("<Enter>" + s.snap("menu.txt"));
    s.type("<F1>" + s.snap("format.txt") + "<F10>");
    s.type("<F2>" + s.snap("status.txt") + "<F10>");
    s.type("VM" + s.snap("back.txt"));            // QXVIEW shows the first record; M goes back
    s.type("I" + s.snap("index.txt") + "<Esc>");  // QXINDEX's menu; Esc goes back
    s.type("O" + s.snap("other.txt") + "<Esc>");  // a module this system does not have
    s.type("Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    std::string menu = read_text(s.root() / "menu.txt");
    EXPECT_NE(menu.find("Current Database  : C:CUSTOMER"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Primary Index : LASTNAME+FIRSTNAME"), std::string::npos) << menu;
    EXPECT_NE(menu.find("View Mode     : All"), std::string::npos) << menu;
    EXPECT_NE(read_text(s.root() / "format.txt").find("Database : CUSTOMER"), std::string::npos);
    std::string status = read_text(s.root() / "status.txt");
    EXPECT_NE(status.find("CUSTNAME"), std::string::npos) << status;
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "index.txt").find("I n d e x   D a t a"), std::string::npos);
    EXPECT_NE(
        read_text(s.root() / "other.txt").find("Module QXSETUP is NOT on current program disk."),
        std::string::npos);
    EXPECT_TRUE(r.shows("End of QUILLBASE"));
    EXPECT_TRUE(fs::exists(s.home_dir() / "QX.CFG"));
}

// Viewing changes nothing, so it leaves no side file beside the indexes: neither when the
// session is cut off in the main menu nor after it quits.
std::vector<std::string> journals_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        if (extension == ".NDJ" || extension == ".ndj") names.push_back(entry.path().string());
    }
    return names;
}

TEST(QxmainSession, ASessionThatOnlyViewsLeavesNoJournal) {
    for (const char* end : {"Q", ""}) {  // quit, or the session cut off in the main menu
        Session s;
        write_demo(s);
        s.type("<Enter>V<PgDn><PgDn><Esc>" + s.snap("back.txt") + end);
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, *end ? 0 : 3) << r.error_text << r.screen_text();
        EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
        EXPECT_EQ(journals_in(s.data_dir()), std::vector<std::string>{}) << end;
    }
}

// Side files under the journals' names that are not the indexes' journals: one left from an
// index state that is gone (another tool rewrote the index since), and a link to another
// program's file.  The open gives a notice for each, sets the old journal aside unapplied and
// never touches the link or its target.
TEST(QxmainSession, JournalsThatAreNotTheIndexesAreToldAndLeftAlone) {
    Session s;
    write_demo(s);
    const fs::path data = s.data_dir();
    const auto index_size = fs::file_size(data / "CUSTNAME.NDX");
    engine::NdxJournalImage image(index_size + engine::kNdxPageSize,
                                  index_size + 2 * engine::kNdxPageSize);
    engine::NdxPageBytes page{};
    image.add(1, page, page);
    const std::string journal(image.bytes().begin(), image.bytes().end());
    s.write_file("CUSTNAME.NDJ", journal);
    const std::string other = "settings of another program\n";
    s.write_file("OTHER.CFG", other);
    fs::create_symlink(data / "OTHER.CFG", data / "CUSTBAL.NDJ");
    const std::string index_bytes = s.read_file("CUSTNAME.NDX");

    // A key typed ahead ends each timed notice at once; it then reaches the main menu.
    s.type("<Enter><Ahead><Space>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    // Each notice comes with the beep (its text is the open sequence's, tested with it).
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"1000 30", "1000 30"}));
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
    EXPECT_EQ(s.read_file("CUSTNAME.NJ1"), journal);
    EXPECT_FALSE(fs::exists(data / "CUSTNAME.NDJ"));
    EXPECT_EQ(s.read_file("CUSTNAME.NDX"), index_bytes);
    EXPECT_TRUE(fs::is_symlink(data / "CUSTBAL.NDJ"));
    EXPECT_EQ(s.read_file("OTHER.CFG"), other);
}

TEST(QxmainSession, RenameAndEraseInTheDataFolder) {
    Session s;
    write_demo(s);
    s.type("<Enter>DNsample<Enter>" + s.snap("renamed.txt"));
    s.type("DEsample<Enter>Y<Enter><Enter>");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_NE(read_text(s.root() / "renamed.txt").find("C:SAMPLE"), std::string::npos);
    EXPECT_TRUE(r.shows("No Database Files!")) << r.screen_text();
    for (const auto& entry : fs::directory_iterator(s.data_dir())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("SAMPLE", 0) != 0 && name.rfind("CUSTOMER", 0) != 0) << name;
    }
}

TEST(QxmainSession, AWriteProtectedDriveIsAcceptedAsDataLocation) {
    Session s;
    fs::path floppy = s.root() / "floppy";
    fs::create_directories(floppy);
    write_data_file(floppy, {.name = "ONDISK", .records = 4});
    write_data_file(s.data_dir(), {.name = "LOCAL", .records = 1});
    s.option("--drive");
    s.option("D=" + floppy.string() + ":ro");
    // The database chosen, Enter on the main menu starts View/Change Data; M comes back from it.
    s.type("<F4>D<F10><Enter>" + s.snap("list.txt") + "<Enter>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_NE(read_text(s.root() / "list.txt").find("ONDISK"), std::string::npos)
        << read_text(s.root() / "list.txt");
    EXPECT_TRUE(r.shows("Current Database  : D:ONDISK")) << r.screen_text();
    EXPECT_TRUE(r.shows("Records On File   : 4"));
}

// Letter menus choose by the bar too: Enter on Database Options' first item selects a database;
// Tab moves the bar five items on, to re-Name.
TEST(QxmainSession, EnterAndTabWorkTheBarOfALetterMenu) {
    Session s;
    write_data_file(s.data_dir(), {.name = "CUST", .records = 2});
    s.type("<Enter>D<Enter>" + s.snap("directory.txt") + "<Enter>");
    s.type("D<Tab><Enter>" + s.snap("rename.txt") + "<Esc>Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string directory = read_text(s.root() / "directory.txt");
    EXPECT_NE(directory.find("D a t a b a s e     D i r e c t o r y"), std::string::npos)
        << directory;
    const std::string rename = read_text(s.root() / "rename.txt");
    EXPECT_NE(rename.find("R e n a m e   D a t a b a s e"), std::string::npos) << rename;
}

TEST(QxmainSession, EraseOnAWriteProtectedDriveSaysItCouldNotAndKeepsTheDatabase) {
    Session s;
    fs::path floppy = s.root() / "floppy";
    fs::create_directories(floppy);
    write_data_file(floppy, {.name = "ONDISK", .records = 4});
    s.option("--drive");
    s.option("D=" + floppy.string() + ":ro");
    s.type("<F4>D<F10><Enter>");  // D: as the location, ONDISK opened
    s.type("DE<Enter>Y<Enter>" + s.snap("notice.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string notice = read_text(s.root() / "notice.txt");
    EXPECT_NE(notice.find("Database ONDISK could not be erased: Disk write-protected"),
              std::string::npos)
        << notice;
    EXPECT_EQ(notice.find("You erased"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Current Database  : D:ONDISK"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(floppy / "ONDISK.DBF"));
}

// Files beyond what QUILLBASE handles, as other tools write them, are named for what they are;
// none is changed by being opened.
TEST(QxmainSession, FilesBeyondWhatWeHandleGetAClearWord) {
    struct Case {
        const char* name;
        const char* message;
        const char* then;  // keys after the message
        const char* shows;
    };
    const Case cases[] = {
        {"WIDE", "WIDE has 130 fields: QUILLBASE handles at most 128.", "<Enter>",
         "D a t a b a s e     D i r e c t o r y"},
        {"BAD", "Data File: Damaged header ERROR.", "E", "D a t a b a s e     D i r e c t o r y"},
        {"BIG", "BIG holds 70000 records: QUILLBASE shows the first 65535.", "<Enter>",
         "Records On File   : 65535"},
    };
    for (const Case& c : cases) {
        Session s;
        TestDatabase db{.name = c.name, .records = 2};
        if (std::string(c.name) == "WIDE") {
            db.fields.clear();
            for (int i = 1; i <= 130; ++i) db.fields.push_back({"F" + std::to_string(i), 'C', 2});
        }
        if (std::string(c.name) == "BIG") db.records = 70000;
        write_data_file(s.data_dir(), db);
        const fs::path file = s.data_dir() / (std::string(c.name) + ".DBF");
        if (std::string(c.name) == "BAD") {
            std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
            patch.seekp(10);
            patch.write("\xff\xff", 2);  // a record length the fields and the file contradict
        }
        const std::string before = read_text(file);
        s.option("--db");
        s.option(c.name);
        s.type(s.snap("message.txt") + c.then + s.snap("next.txt") + "<F9>Q");
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 0) << c.name << r.error_text << r.screen_text();
        EXPECT_NE(read_text(s.root() / "message.txt").find(c.message), std::string::npos)
            << read_text(s.root() / "message.txt");
        EXPECT_NE(read_text(s.root() / "next.txt").find(c.shows), std::string::npos)
            << read_text(s.root() / "next.txt");
        EXPECT_TRUE(read_text(file) == before) << c.name << " was changed";
    }
}

TEST(QxmainSession, HelpAndVersionAgreeWithTheProgram) {
    std::string help;
    for (const char* option : {"-h", "--help"}) {
        Session s;
        s.option(option);
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 0) << option << r.error_text;
        EXPECT_EQ(r.output_text.rfind("Usage: quillbase", 0), 0u) << option << r.output_text;
        if (help.empty()) help = r.output_text;
        EXPECT_EQ(r.output_text, help) << option;
    }
    Session v;
    v.option("--version");
    SessionResult version = v.run();
    EXPECT_EQ(version.exit_code, 0);
    ASSERT_EQ(version.output_text.rfind("quillbase ", 0), 0u) << version.output_text;
    std::string figure = version.output_text.substr(10);
    while (!figure.empty() && figure.back() == '\n') figure.pop_back();

    Session s;
    write_data_file(s.data_dir(), {.name = "CUST", .records = 1});
    s.type("<Enter><F2>" + s.snap("status.txt") + "<F10>Q");
    EXPECT_EQ(s.run().exit_code, 0);
    const std::string status = read_text(s.root() / "status.txt");
    EXPECT_NE(status.find("QUILLBASE Ver.  : " + figure + " "), std::string::npos) << figure << "\n"
                                                                                   << status;
}

// The user's program folder holds what a user runs and the session's settings, nothing else.
TEST(QxmainSession, TheProgramFolderHoldsOnlyWhatAUserRuns) {
    Session s;
    s.type("<Esc>");
    EXPECT_EQ(s.run().exit_code, 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(s.home_dir())) {
        names.insert(entry.path().filename().string());
    }
    // The build's programs (the chain's test programs live elsewhere) and the two side files.
    std::set<std::string> expected = {"QX.CFG", "QXDRIVES.LST"};
    for (const auto& entry : fs::directory_iterator(QB_PROGRAMS_PATH)) {
        expected.insert(entry.path().filename().string());
    }
    EXPECT_EQ(expected.count("QXTEST1"), 0u);
    for (const std::string& name : names) EXPECT_TRUE(expected.count(name) != 0) << name;
    EXPECT_TRUE(names.count("QXMAIN") != 0);
}

}  // namespace
}  // namespace qb::qxmain::testing

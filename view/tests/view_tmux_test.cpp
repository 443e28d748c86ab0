// One walk through QXVIEW in a real terminal: tmux runs the launcher on the demo database in an
// 80 x 25 pane, keys go in by name, the pane's text is read back after each step, and the data
// file is read by python3-dbfread afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "demo/demo_database.h"
#include "tests/tmux_session.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::TmuxSession;

// Each test gets a fresh demo database in a folder of its own and a tmux session to drive. The
// helpers only pass calls on to tmux_, so they may be used only after SetUp has filled it, and
// start must come before the first key.
class ViewTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        // The process number keeps test processes running side by side out of each other's folder;
        // remove_all clears what an earlier process with the same number may have left.
        root_ = fs::temp_directory_path() / ("qxview_tmux_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        ASSERT_EQ(
            demo::write_demo_database(file_bytes(QB_DEMO_CSV_PATH), (root_ / "data").string()), "");
        // Set last, so an empty tmux_ means that SetUp was skipped or failed before this point.
        tmux_.emplace("qxview");
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there is no session to end and root_ may
        // be empty.
        if (!tmux_) return;
        // The session goes before the folder, so the files are not removed while the session
        // object still exists.
        tmux_.reset();
        fs::remove_all(root_);
    }
    void start() {
        // The clock is given a fixed value and the home folder lies under root_, so a run depends
        // neither on the day nor on the user's own settings.
        tmux_->start(std::string(QB_LAUNCHER_PATH) + " --data " + (root_ / "data").string() +
                     " --home " + (root_ / "home").string() + " --program-dir " + QB_PROGRAMS_PATH +
                     " --db CUSTOMER --bell off" + " --time '2026-01-15 10:30:00'");
    }
    std::string pane() { return tmux_->pane(); }
    bool shows(const std::string& text) { return tmux_->shows(text); }
    void send(const std::string& keys) { tmux_->send(keys); }
    void type(const std::string& text) { tmux_->type(text); }

    fs::path root_;
    std::optional<TmuxSession> tmux_;
};

// ASSERT stands where the next keys make sense only on the expected screen: text typed into the
// wrong one could change other data. send takes key names parted by blanks, type takes text as it
// is.
TEST_F(ViewTmux, ViewFindChangeEnterAndBack) {
    start();
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    send("v");
    ASSERT_TRUE(shows("VIEW")) << pane();
    EXPECT_TRUE(shows("Change Enter Browse  Find Locate")) << pane();
    EXPECT_TRUE(shows("LASTNAME          : Abbott")) << pane();
    send("Down");
    EXPECT_TRUE(shows("Record :   210")) << pane();
    send("End");
    EXPECT_TRUE(shows("Record :   246")) << pane();
    send("f");
    ASSERT_TRUE(shows("Which LASTNAME+FIRSTNAME :")) << pane();
    type("Smith");
    send("Enter");
    EXPECT_TRUE(shows("LASTNAME          : Smith")) << pane();
    send("c");
    ASSERT_TRUE(shows("F6Calc  F7Toggle Recalc")) << pane();
    // From CUSTNO, the first field, three Downs lead to COMPANY, the fourth.
    send("Down Down Down");
    type("Tmux Trading");
    send("F10");
    ASSERT_TRUE(shows("COMPANY           : Tmux Trading")) << pane();
    EXPECT_TRUE(shows("VIEW")) << pane();
    send("e");
    ASSERT_TRUE(shows("Record :   301")) << pane();
    type("777");
    send("Enter");
    type("Terminal");
    send("Enter");
    type("Tess");
    // F10 saves from the third field, so the ten fields after it stay empty in the row expected
    // below.
    send("F10");
    ASSERT_TRUE(shows("ENTER-next record")) << pane();
    send("m");
    ASSERT_TRUE(shows("Records On File   : 301")) << pane();
    send("q");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
    const std::vector<std::string> rows = dbfread_rows(root_ / "data" / "CUSTOMER.DBF");
    // A fatal check, because rows.back() needs at least one row.
    ASSERT_EQ(rows.size(), 301u);
    EXPECT_EQ(rows.back(), " 777|Terminal|Tess||||||||||");
    int changed = 0;
    for (const std::string& row : rows) {
        // The bars on both sides make this a match of the whole field. Exactly one row may have
        // it, and that row must be a Smith, which shows that the change went to the record Find
        // had reached.
        if (row.find("|Tmux Trading|") == std::string::npos) continue;
        ++changed;
        EXPECT_NE(row.find("|Smith|"), std::string::npos) << row;  // the first Smith found
    }
    EXPECT_EQ(changed, 1);
    for (const char* name : {"CUSTNAME.NDX", "CUSTBAL.NDX", "CUSTDATE.NDX"}) {
        IndexCheck check = check_index_file(root_ / "data" / name, root_ / "data" / "CUSTOMER.DBF");
        EXPECT_TRUE(check.sound) << name << check.report;
        EXPECT_EQ(check.entries, 301u) << name;
    }
}

// Part two in the real terminal: Locate, BROWSE with its re-arrange line, the memo editor and a
// Replace run without verification.
TEST_F(ViewTmux, LocateBrowseMemoAndReplace) {
    // The keys are one walk through several screens, so each ASSERT confirms the screen that the
    // next letters are meant for; o r, for example, means re-arrange in BROWSE but Replace in
    // VIEW.
    start();
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    send("v");
    ASSERT_TRUE(shows("Change Enter Browse  Find Locate")) << pane();
    send("l");
    ASSERT_TRUE(shows("Look for what :")) << pane();
    type("son");
    send("Enter");
    ASSERT_TRUE(shows("F i e l d   S e l e c t i o n")) << pane();
    // The cursor starts on the first field, so one Down reaches LASTNAME; Space marks it and F10
    // starts the search.
    send("Down Space F10");
    ASSERT_TRUE(shows("F9Exit Locate")) << pane();
    EXPECT_TRUE(shows("son")) << pane();
    send("F9 b");
    ASSERT_TRUE(shows("BROWSE")) << pane();
    EXPECT_TRUE(shows("CUSTN  LASTNAME")) << pane();
    send("End Down");  // past the end: the direction mark turns to R
    // " Page : 1" fills columns 60 to 68 and eleven frame characters follow up to column 79, so
    // the R is tied to column 80 and cannot be a letter from elsewhere on the screen.
    ASSERT_TRUE(
        shows("Page : 1\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550R"))
        << pane();
    send("PageUp o r");
    ASSERT_TRUE(shows("BROWSE:RE-ARRANGE")) << pane();
    send("F10 v");
    ASSERT_TRUE(shows("F5View/Create/Edit Memo")) << pane();
    send("F5");
    ASSERT_TRUE(shows("MEMO : NOTES")) << pane();
    type("Walk note ");
    send("F10");
    ASSERT_TRUE(shows("F5View/Create/Edit Memo")) << pane();
    EXPECT_TRUE(shows("NOTES             : ...Memo...")) << pane();
    send("o r");
    ASSERT_TRUE(shows("Replace what :")) << pane();
    type("Tucson");
    send("Enter");
    type("Tuscon");
    send("Enter");
    ASSERT_TRUE(shows("Search and replace in which field(s)")) << pane();
    // Five Downs from the first field mark the sixth, CITY.
    send("Down Down Down Down Down Space F10");
    ASSERT_TRUE(shows("Verify each replacement")) << pane();
    send("n");
    ASSERT_TRUE(shows("Change Enter Browse")) << pane();
    send("o d d");  // nothing is deleted: no record is shown
    ASSERT_TRUE(shows(" DELETED ")) << pane();
    EXPECT_TRUE(shows("Record :   0")) << pane();
    // The second command line is still up: d a shows all records again, o returns to the first
    // line, and m there leaves for the main menu.
    send("d a o m");
    ASSERT_TRUE(shows("M A I N   M E N U")) << pane();
    send("q");
    EXPECT_TRUE(shows("quillbase-ended-0")) << pane();
    const std::vector<std::string> before =
        dbfread_rows(root_ / "data" / "CUSTOMER.DBF");  // after the session
    int tuscon = 0, tucson = 0, walked = 0;
    for (const std::string& row : before) {
        tuscon += row.find("|Tuscon|") != std::string::npos;
        tucson += row.find("|Tucson|") != std::string::npos;
        // There is no closing bar in this search, since the memo may go on after the typed words.
        walked += row.find("|Walk note") != std::string::npos;
    }
    // Both counts are needed: no Tucson left shows that the run covered the whole file, and at
    // least one Tuscon shows that the city was replaced and not merely lost.
    EXPECT_GT(tuscon, 0);
    EXPECT_EQ(tucson, 0);
    EXPECT_EQ(walked, 1);
    for (const char* name : {"CUSTNAME.NDX", "CUSTBAL.NDX", "CUSTDATE.NDX"}) {
        IndexCheck check = check_index_file(root_ / "data" / name, root_ / "data" / "CUSTOMER.DBF");
        EXPECT_TRUE(check.sound) << name << check.report;
    }
}

}  // namespace
}  // namespace qb::view::testing

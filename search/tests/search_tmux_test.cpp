// One table-mode search in a real terminal: tmux runs the launcher in an 80 x 25 pane over the
// demo database, keys go in as a terminal sends them, and the pane is read back after each step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_database.h"
#include "tests/tmux_session.h"

namespace qb::search {
namespace {

namespace fs = std::filesystem;
using qb::testing::TmuxSession;

// Each key is sent only after the screen it is meant for has been seen. ASSERT guards those
// screens, because later keys would otherwise land in the wrong place; EXPECT checks further text
// on a screen already reached.
TEST(SearchTmux, TableSearchFromTheMainMenuAndBack) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    // The process id keeps test runs going on at the same time out of each other's folders. Ids
    // are reused, so anything left under the same name is removed first.
    const fs::path root = fs::temp_directory_path() / ("qxsearch_tmux_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    // Binary mode hands the line ends of the CSV over unchanged.
    std::ifstream in(QB_DEMO_CSV_PATH, std::ios::binary);
    std::stringstream csv;
    csv << in.rdbuf();
    ASSERT_EQ(demo::write_demo_database(csv.str(), (root / "data").string()), "");

    TmuxSession t("qxsearch");
    t.start(std::string(QB_LAUNCHER_PATH) + " --data " + (root / "data").string() + " --home " +
            (root / "home").string() + " --program-dir " + QB_PROGRAMS_PATH + " --bell off");
    ASSERT_TRUE(t.shows("D a t a b a s e     D i r e c t o r y")) << t.pane();
    t.send("Enter");
    ASSERT_TRUE(t.shows("M A I N   M E N U")) << t.pane();
    t.send("s");
    ASSERT_TRUE(t.shows("S e a r c h   O p t i o n s")) << t.pane();
    t.send("o");
    ASSERT_TRUE(t.shows("S e a r c h   T y p e")) << t.pane();
    t.send("t");
    ASSERT_TRUE(t.shows("S e a r c h   C r e a t i o n")) << t.pane();
    EXPECT_TRUE(t.shows("Enter fieldname to be searched")) << t.pane();
    t.type("state");
    t.send("Enter");
    ASSERT_TRUE(t.shows("Enter relational operator")) << t.pane();
    // Enter with nothing typed takes the operator offered, so the row tests for equality.
    t.send("Enter");
    ASSERT_TRUE(t.shows("Enter text or value to search for")) << t.pane();
    t.type("tx");
    t.send("F10");
    ASSERT_TRUE(t.shows("R a n g e")) << t.pane();
    EXPECT_TRUE(t.shows("Primary Index : LASTNAME+FIRSTNAME")) << t.pane();
    t.send("F10");
    // The 19 Texans among the 300 records are a property of the demo CSV; changing that data means
    // changing these numbers too.
    ASSERT_TRUE(t.shows("Records found    :  19")) << t.pane();
    EXPECT_TRUE(t.shows("Records searched :  300")) << t.pane();
    t.send("Enter");
    ASSERT_TRUE(t.shows("Primary Index : Search List")) << t.pane();
    EXPECT_TRUE(t.shows("Records in List   : 19")) << t.pane();
    t.send("q");
    EXPECT_TRUE(t.shows("quillbase-ended-0")) << t.pane();
    fs::remove_all(root);
}

}  // namespace
}  // namespace qb::search

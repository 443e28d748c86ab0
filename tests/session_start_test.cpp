// The launcher and the real QXMAIN together: the first start picks the database in the
// directory, QXMAIN saves QX.CFG in the program folder, and the next start comes back to the
// same database at once, unless the command line or a damaged QX.CFG says otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_database.h"
#include "tests/session_helper.h"

namespace qb::testing {
namespace {

namespace fs = std::filesystem;

std::string demo_csv() {
    std::ifstream in(QB_DEMO_CSV_PATH);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DemoSession : public Session {
  public:
    DemoSession() {
        std::string error = demo::write_demo_database(demo_csv(), data_dir().string());
        EXPECT_EQ(error, "");
    }
};

bool on_main_menu(const SessionResult& r) {
    return r.row(1).find("M A I N   M E N U") != std::string::npos &&
           r.row(3).find("C:CUSTOMER") != std::string::npos;
}

TEST(SessionStart, TheNextStartComesBackToTheLastDatabase) {
    DemoSession s;
    SessionResult first = s.type("<Enter>").run();  // the directory's only database
    EXPECT_EQ(first.exit_code, 3) << first.error_text;
    ASSERT_TRUE(on_main_menu(first)) << first.screen_text();
    ASSERT_TRUE(fs::exists(s.home_dir() / "QX.CFG"));

    SessionResult again = s.run();
    EXPECT_EQ(again.exit_code, 3) << again.error_text;
    EXPECT_TRUE(on_main_menu(again)) << again.screen_text();
}

TEST(SessionStart, ADamagedQxCfgIsIgnored) {
    DemoSession s;
    std::ofstream(s.home_dir() / "QX.CFG", std::ios::binary) << std::string(256, '\x01');
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_NE(r.row(1).find("D a t a b a s e     D i r e c t o r y"), std::string::npos)
        << r.screen_text();
}

TEST(SessionStart, ADataFolderWithoutTheLastDatabaseStartsInItsDirectory) {
    DemoSession s;
    s.type("<Enter>").run();
    fs::path empty = s.root() / "empty";
    fs::create_directories(empty);
    s.option("--data").option(empty.string());  // the later --data counts
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_TRUE(r.shows("No Database Files!")) << r.screen_text();
}

TEST(SessionStart, DbOptionOpensThatDatabase) {
    DemoSession s;
    s.option("--db").option("customer");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_TRUE(on_main_menu(r)) << r.screen_text();
}

}  // namespace
}  // namespace qb::testing

// Two sessions on one data folder: what the user is told when QXMAIN opens a database that
// another session has open, and what it may do with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/file_io.h"
#include "main/screens/tests/database_files.h"
#include "main/tests/session/session_steps.h"
#include "tests/session_helper.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

// Another session's hold on a file, as its file manager takes it.
struct OtherSession {
    int handle = -1;
    OtherSession(const fs::path& file, bool writes) {
        EXPECT_TRUE(engine::posix_file_system().open(file.string(), writes, &handle).ok());
        bool held_elsewhere = true;
        engine::posix_file_system().lock(handle, writes, &held_elsewhere);
        EXPECT_FALSE(held_elsewhere);
    }
    ~OtherSession() { engine::posix_file_system().close(handle); }
};

// CUST with 3 records and indexes NAMEA and NAMEB, the data file ending in a record its count
// never took in (which a session that may write cuts off).
void write_database(const Session& s) {
    write_data_file(s.data_dir(), {.name = "CUST", .records = 3});
    write_index_file(s.data_dir(), "NAMEA", "NAME", 10, record_keys(3, {10}));
    write_index_file(s.data_dir(), "NAMEB", "NAME", 10, record_keys(3, {10}));
    write_settings_file(s.data_dir(), "CUST", {"NAMEA", "NAMEB"}, 1);
    std::string bytes = read_text(s.data_dir() / "CUST.DBF");
    bytes.pop_back();  // the end mark
    std::ofstream(s.data_dir() / "CUST.DBF", std::ios::binary | std::ios::trunc)
        << bytes << " R4        " << '\x1a';
}

// Another session holds the database: this one opens it for reading only, says so, and never
// writes to the data file, not even to repair its end.
TEST(SharedFiles, ADatabaseAnotherSessionHasOpenIsOnlyRead) {
    Session s;
    write_database(s);
    const fs::path data = s.data_dir() / "CUST.DBF";
    const std::string before = read_text(data);
    auto other = std::make_unique<OtherSession>(data, true);
    s.option("--db").option("CUST");
    s.type(s.snap("notice.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    const std::string notice = read_text(s.root() / "notice.txt");
    EXPECT_NE(notice.find("CUST is open in another session: read only"), std::string::npos)
        << notice;
    EXPECT_NE(notice.find("Press Enter to Continue"), std::string::npos) << notice;
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N"), std::string::npos);
    EXPECT_EQ(read_text(data), before);
    other.reset();

    // Once the other session let go, the next session may write: the end is repaired.
    s.type("Q");
    SessionResult alone = s.run();
    EXPECT_EQ(alone.exit_code, 0) << alone.error_text;
    EXPECT_EQ(read_text(data).size(), before.size() - 11);
}

// Renaming or erasing a database that another session works on, or only views, would pull its
// files away from under it: both are refused, and the files stay.
TEST(SharedFiles, ADatabaseAnotherSessionHasOpenIsNeitherRenamedNorErased) {
    for (bool other_writes : {true, false}) {
        SCOPED_TRACE(other_writes ? "the other session writes it" : "the other session views it");
        Session s;
        write_database(s);
        OtherSession other(s.data_dir() / "CUST.DBF", other_writes);
        s.option("--db").option("CUST");
        // Each open of a database another session writes says again that it is only read.
        const std::string notice = other_writes ? "<Enter>" : "";
        s.type(notice + "DNsample<Enter>" + s.snap("rename.txt") + "<Enter>" + notice);
        s.type("DEcust<Enter>Y<Enter>" + s.snap("erase.txt") + "<Enter>" + notice);
        s.type(s.snap("menu.txt") + "Q");
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
        EXPECT_NE(read_text(s.root() / "rename.txt")
                      .find("Database CUST is open in another session: not renamed"),
                  std::string::npos)
            << read_text(s.root() / "rename.txt");
        EXPECT_NE(read_text(s.root() / "erase.txt")
                      .find("Database CUST is open in another session: not erased"),
                  std::string::npos)
            << read_text(s.root() / "erase.txt");
        EXPECT_NE(read_text(s.root() / "menu.txt").find("C:CUST"), std::string::npos)
            << read_text(s.root() / "menu.txt");
        for (const char* name : {"CUST.DBF", "CUST.DRF", "NAMEA.NDX", "NAMEB.NDX"})
            EXPECT_TRUE(fs::exists(s.data_dir() / name)) << name;
        EXPECT_FALSE(fs::exists(s.data_dir() / "SAMPLE.DBF"));
    }
}

}  // namespace
}  // namespace qb::qxmain::testing

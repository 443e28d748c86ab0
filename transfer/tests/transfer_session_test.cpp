// QXIMPORT and QXEXPORT in whole sessions through the launcher, from an empty data folder; the
// files they write are read back by Python's csv and sqlite3 modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/session_helper.h"

namespace qb::transfer {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

std::string source_dir() {
    const char* dir = std::getenv("QB_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string snap(const Session& s, const std::string& name) {
    return "<snap " + (s.root() / name).string() + ">";
}

// Runs a command; its exit status and what it printed.
int run(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    return ::pclose(pipe);
}

std::string python(const std::string& script) {
    return "python3 " + source_dir() + "/transfer/tests/" + script;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Imports ROWS.CSV into the new database PEOPLE from the "No Database Files!" notice.
std::string import_keys(const Session& s) {
    return "<F3>C"
           "ROWS.CSV<Enter>"
           "<Enter><Enter>" /* comma, UTF-8 */
           "<Enter>"        /* new */
           "PEOPLE<Enter>" +
           snap(s, "preview.txt") + "Y" + snap(s, "imported.txt") + "<Enter>" + snap(s, "menu.txt");
}

TEST(TransferSession, ThousandRowsFromPythonsCsvInAndOutAgainEqual) {
    Session s;
    std::string out;
    ASSERT_EQ(
        run(python("make_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " 1000", &out), 0)
        << out;
    s.type(import_keys(s));
    // Export: CSV with the defaults, then SQLite, then back to the main menu and out.
    s.type("TEC" + snap(s, "export.txt") + "<Enter><Enter><Enter>" + snap(s, "csv_done.txt") +
           "<Enter>");
    s.type("S<Enter><Enter>" + snap(s, "db_done.txt") + "<Enter><Esc>" + snap(s, "back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string preview = read_text(s.root() / "preview.txt");
    EXPECT_NE(preview.find("(1000 records)"), std::string::npos) << preview;
    EXPECT_NE(preview.find("NOTE       M"), std::string::npos) << preview;
    EXPECT_NE(preview.find("AMOUNT     N"), std::string::npos) << preview;
    EXPECT_NE(preview.find("BORN       D        8"), std::string::npos) << preview;
    EXPECT_NE(read_text(s.root() / "imported.txt").find("1000 records imported"),
              std::string::npos);
    const std::string menu = read_text(s.root() / "menu.txt");
    EXPECT_NE(menu.find("Current Database  : C:PEOPLE"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Records On File   : 1000"), std::string::npos) << menu;
    EXPECT_NE(read_text(s.root() / "export.txt").find("Code page : 437 (01h)"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "csv_done.txt").find("1000 records exported to C:PEOPLE.CSV"),
              std::string::npos)
        << read_text(s.root() / "csv_done.txt");
    EXPECT_NE(read_text(s.root() / "db_done.txt").find("1000 records exported to C:PEOPLE.DB"),
              std::string::npos);
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
    out.clear();
    EXPECT_EQ(run(python("compare_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " " +
                      (s.data_dir() / "PEOPLE.CSV").string() + " " +
                      (s.data_dir() / "PEOPLE.DB").string() + " PEOPLE",
                  &out),
              0)
        << out;
    EXPECT_NE(out.find("equal: 1000 rows"), std::string::npos) << out;
}

TEST(TransferSession, BadSourcesAndNamesGiveAClearWordAndMakeNoDatabase) {
    struct Case {
        std::string file, bytes, keys, message;
    };
    const std::vector<Case> cases = {
        {"RAGGED.CSV", "a,b\r\n1,2\r\n3\r\n",
         "C"
         "RAGGED.CSV<Enter><Enter><Enter>",
         "Line 3 has 1 values; the header has 2"},
        {"BINARY.CSV",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0,\n",
                     12),
         "C"
         "BINARY.CSV<Enter><Enter><Enter>",
         "NUL bytes: it is not a text file"},
        {"NOT.DB", "SQLite? no, just some text",
         "S"
         "NOT.DB<Enter>",
         "C:NOT.DB is not an SQLite database"},
        {"", "",
         "C"
         "LONGFILENAME.CSV<Enter>",
         "is not a DOS name"},
        {"", "",
         "C"
         "MISSING.CSV<Enter>",
         "C:MISSING.CSV is not there"},
    };
    for (const Case& c : cases) {
        Session s;
        if (!c.file.empty()) s.write_file(c.file, c.bytes);
        s.type("<F3>" + c.keys + snap(s, "problem.txt") + "<Enter><Esc><Esc>" + snap(s, "out.txt") +
               "<Esc>");
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 0) << c.keys << r.error_text;
        const std::string problem = read_text(s.root() / "problem.txt");
        EXPECT_NE(problem.find(c.message), std::string::npos) << c.keys << "\n" << problem;
        // Esc goes back to the menu, Esc again to QXMAIN's notice, which Esc leaves.
        EXPECT_NE(read_text(s.root() / "out.txt").find("No Database Files!"), std::string::npos)
            << read_text(s.root() / "out.txt");
        EXPECT_TRUE(r.shows("End of QUILLBASE"));
        std::vector<std::string> expected;
        if (!c.file.empty()) expected.push_back(c.file);
        EXPECT_EQ(names_in(s.data_dir()), expected) << c.keys;
    }
}

TEST(TransferSession, TheMainMenuKeyLeavesEachScreen) {
    Session s;
    std::string out;
    ASSERT_EQ(
        run(python("make_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " 20", &out), 0);
    s.type(import_keys(s));
    // From the export's name field, from the import's choice row and from the preview.
    s.type("TEC<A-F10>" + snap(s, "m1.txt") +
           "TIC"
           "ROWS.CSV<Enter><A-F10>" +
           snap(s, "m2.txt") +
           "TIC"
           "ROWS.CSV<Enter><Enter><Enter><Right><Enter><A-F10>" +
           snap(s, "m3.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    for (const char* name : {"m1.txt", "m2.txt", "m3.txt"}) {
        const std::string screen = read_text(s.root() / name);
        EXPECT_NE(screen.find("M A I N   M E N U"), std::string::npos) << name << "\n" << screen;
    }
    EXPECT_NE(read_text(s.root() / "m3.txt").find("Records On File   : 20"), std::string::npos);
}

}  // namespace
}  // namespace qb::transfer

// Every screen that waits for a key has a way back to the main menu or out of the system.  These
// sessions start where a user was once caught (a database that is not there, a location that is
// gone, a program folder that cannot be written) and leave normally from that screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/settings_files.h"
#include "main/screens/tests/database_files.h"
#include "main/tests/session/session_steps.h"
#include "tests/session_helper.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void expect_banner(const SessionResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_TRUE(r.shows("End of QUILLBASE")) << r.screen_text();
}

void write_qx_config(const Session& s, const framework::QxConfig& config) {
    const framework::SettingsRecord bytes = encode_qx_config(config);
    std::ofstream(s.home_dir() / "QX.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// --db naming a database that is not in the data folder: the error box's every answer leads on
// to the directory (or the notice), which the user leaves.
TEST(WayOut, ADatabaseNamedOnTheCommandLineThatIsNotThere) {
    struct Case {
        const char* answer;  // at the error box
        bool other_database;
        const char* then_shows;
        const char* leave;
    };
    const Case cases[] = {
        {"E", true, "LOCAL", "<F9>"},
        {"RE", true, "LOCAL", "<F9>"},  // Re-try fails again; then Exit
        {"<Esc>", true, "D a t a b a s e     D i r e c t o r y", "<F9>"},
        {"<Enter>", false, "No Database Files!", "<Esc>"},
    };
    for (const Case& c : cases) {
        Session s;
        if (c.other_database) write_data_file(s.data_dir(), {.name = "LOCAL", .records = 1});
        s.option("--db");
        s.option("NOPE");
        s.type(s.snap("box.txt") + c.answer + s.snap("next.txt") + c.leave);
        SessionResult r = s.run();
        expect_banner(r);
        EXPECT_TRUE(contains(read_text(s.root() / "box.txt"), "Data File: Disk open ERROR."))
            << c.answer;
        EXPECT_TRUE(contains(read_text(s.root() / "next.txt"), c.then_shows))
            << c.answer << "\n"
            << read_text(s.root() / "next.txt");
    }
}

// A start without --data from another folder comes back to the last session's folder and
// database; when the folder or the database has gone, the user is offered what there is.
TEST(WayOut, AStartWithoutDataComesBackToTheLastLocation) {
    Session s;
    write_data_file(s.data_dir(), {.name = "CUST", .records = 3});
    s.type("<Enter>Q");  // the directory, CUST, then Quit
    expect_banner(s.run());

    const fs::path elsewhere = s.root() / "elsewhere";
    fs::create_directories(elsewhere);
    s.start_in(elsewhere);
    s.type(s.snap("menu.txt") + "Q");
    expect_banner(s.run());
    EXPECT_TRUE(contains(read_text(s.root() / "menu.txt"), "Current Database  : C:CUST"))
        << read_text(s.root() / "menu.txt");

    // The database is gone from its folder: the directory of that folder.
    fs::remove(s.data_dir() / "CUST.DBF");
    write_data_file(s.data_dir(), {.name = "OTHER", .records = 1});
    s.type(s.snap("directory.txt") + "<F9>");
    expect_banner(s.run());
    EXPECT_TRUE(contains(read_text(s.root() / "directory.txt"), "OTHER"))
        << read_text(s.root() / "directory.txt");

    // The folder is gone: C: is the folder the launcher starts in, which holds no database.
    fs::remove_all(s.data_dir());
    s.type(s.snap("notice.txt") + "<Esc>");
    expect_banner(s.run());
    const std::string notice = read_text(s.root() / "notice.txt");
    EXPECT_TRUE(contains(notice, "No Database Files!")) << notice;
}

// A data directory that cannot be read: the message, then the drive's current directory.
TEST(WayOut, AStoredDataDirectoryThatCannotBeRead) {
    Session s;
    write_data_file(s.data_dir(), {.name = "ROOTDB", .records = 1});
    s.type("<Esc><F9>");  // maps the drives once (the directory, then leave)
    expect_banner(s.run());
    write_qx_config(s, {"C:", "\\GONE\\", "CUST", 0, "", 0});

    const fs::path elsewhere = s.root() / "elsewhere";
    fs::create_directories(elsewhere);
    s.start_in(elsewhere);
    s.type(s.snap("error.txt") + "<Enter>" + s.snap("directory.txt") + "<F9>");
    expect_banner(s.run());
    EXPECT_TRUE(contains(read_text(s.root() / "error.txt"), "Error reading data base drive."));
    const std::string directory = read_text(s.root() / "directory.txt");
    EXPECT_TRUE(contains(directory, "ROOTDB")) << directory;
}

// The program folder on a full or a read-only file system (a small tmpfs in a mount namespace of
// its own; skipped where one cannot be made).  The session says once that its settings are not
// saved and goes on; an old QX.CFG stays whole and no new file is left behind.
TEST(WayOut, AProgramFolderThatCannotBeWritten) {
    const std::string programs = QB_PROGRAMS_PATH;
    struct Case {
        const char* mode;
        const char* message;
    };
    const Case cases[] = {
        {"full", "Disk Full: QX.CFG cannot be written, settings are not saved."},
        {"ro", "Disk write-protected: QX.CFG cannot be written, settings are not saved."},
    };
    for (const Case& c : cases) {
        Session s;
        write_data_file(s.data_dir(), {.name = "CUST", .records = 2});
        write_data_file(s.data_dir(), {.name = "MORE", .records = 2});
        write_qx_config(s, {"C:", "", "OLD", 1, "B", 0});
        const std::string old_config = read_text(s.home_dir() / "QX.CFG");
        const fs::path script = s.root() / "small_home.sh";
        write_text_file(script,
                        "set -u\n"
                        "home=$1 programs=$2 mode=$3 out=$4; shift 4\n"
                        "seed=$(mktemp -d) && cp -a \"$home\"/. \"$seed\"/ || exit 125\n"
                        "mount -t tmpfs -o size=256k tmpfs \"$home\" 2>/dev/null || exit 125\n"
                        "cp -a \"$seed\"/. \"$home\"/ && rm -rf \"$seed\"\n"
                        "for f in \"$(readlink -f \"$programs\")\"/*; do\n"
                        "  ln -s \"$f\" \"$home/${f##*/}\"\n"
                        "done\n"
                        "case $mode in\n"
                        "  ro) mount -o remount,ro \"$home\" || exit 125 ;;\n"
                        "  full) cat /dev/zero > \"$home/FILLER\" 2>/dev/null ;;\n"
                        "esac\n"
                        "\"$@\"; rc=$?\n"
                        "mkdir -p \"$out\" && ls \"$home\" > \"$out/names\"\n"
                        "cp \"$home/QX.CFG\" \"$out/QX.CFG\" 2>/dev/null\n"
                        "exit $rc\n");
        const fs::path out = s.root() / "after";
        s.wrap({"/usr/bin/unshare", "-m", "/bin/sh", script.string(), s.home_dir().string(),
                programs, c.mode, out.string()});
        // Open CUST, the message, the main menu; select MORE (a second save that fails quietly).
        s.type("<Enter>" + s.snap("message.txt") + "<Enter>" + s.snap("menu.txt") +
               "DS<Down><Enter>" + s.snap("second.txt") + "Q");
        SessionResult r = s.run();
        if (r.exit_code == 125) GTEST_SKIP() << "no mount namespace with a tmpfs here";
        expect_banner(r);
        EXPECT_TRUE(contains(read_text(s.root() / "message.txt"), c.message))
            << c.mode << "\n"
            << read_text(s.root() / "message.txt");
        EXPECT_TRUE(contains(read_text(s.root() / "menu.txt"), "Current Database  : C:CUST"))
            << read_text(s.root() / "menu.txt");
        const std::string second = read_text(s.root() / "second.txt");
        EXPECT_TRUE(contains(second, "Current Database  : C:MORE")) << second;
        EXPECT_FALSE(contains(second, "QX.CFG")) << second;
        EXPECT_EQ(read_text(out / "QX.CFG"), old_config) << c.mode;
        EXPECT_FALSE(contains(read_text(out / "names"), "QX.CFG.")) << read_text(out / "names");
    }
}

}  // namespace
}  // namespace qb::qxmain::testing

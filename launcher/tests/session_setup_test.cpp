// What a new session starts with: the key table, the colours, the tables, and QX.CFG restored
// under the command line's choices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "framework/settings_files.h"
#include "launcher/program_folder.h"
#include "launcher/saved_session.h"
#include "launcher/session_defaults.h"
#include "platform/key_codes.h"

namespace qb::launcher {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;

// Gives a test its own directory for as long as the object lives. The destructor deletes the
// directory with whatever the test put in it; remove_all deletes symbolic links themselves and
// does not follow them, so link targets outside stay.
class TempFolder {
  public:
    TempFolder() {
        // The process number keeps parallel runs apart and the counter keeps instances within one
        // run apart, so a test can hold two folders at once, as home and data below.
        path_ = fs::temp_directory_path() /
                ("qb_launcher_" + std::to_string(getpid()) + "_" + std::to_string(++count_));
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    static inline int count_ = 0;
    fs::path path_;
};

// A session as it stands before QX.CFG is read. The false selects the colour tables; the mono
// check further down passes true.
std::unique_ptr<SessionRecord> fresh_session() {
    auto record = std::make_unique<SessionRecord>();
    fill_session_record(StartLocations{}, false, record.get());
    return record;
}

TEST(SessionDefaults, KeyTableGivesEveryRoleItsOwnPcKey) {
    auto record = fresh_session();
    const KeyTable& table = record->keys;
    // The function keys are indexed from 1, and their scan codes run on without a gap: 0x3B for F1
    // plus 9 gives 0x44 for F10.
    EXPECT_EQ(table.f[1].str(), keys::extended(0x3B));
    EXPECT_EQ(table.f[10].str(), keys::extended(0x44));
    EXPECT_EQ(table.main_menu.str(), keys::extended(keys::kScanAltF10));
    EXPECT_EQ(table.five_forward.str(), "\t");
    EXPECT_EQ(table.five_back.str(), keys::extended(keys::kScanShiftTab));
    EXPECT_EQ(table.first_item.str(), keys::extended(keys::kScanHome));
    EXPECT_EQ(table.column_jump_right.str(), keys::extended(keys::kScanCtrlEnd));
    EXPECT_EQ(table.last_column.str(), keys::extended(keys::kScanCtrlRight));
    const KeyString* roles[] = {&table.up,
                                &table.down,
                                &table.left,
                                &table.right,
                                &table.page_up,
                                &table.page_down,
                                &table.first_item,
                                &table.last_item,
                                &table.column_jump_left,
                                &table.column_jump_right,
                                &table.five_forward,
                                &table.five_back,
                                &table.first_column,
                                &table.last_column,
                                &table.main_menu};
    std::set<std::string> seen;
    for (int n = 1; n <= 10; ++n) seen.insert(table.f[n].str());
    for (const KeyString* role : roles) {
        // Needed beside the count below: a single unset role would add the empty string to the set
        // as one more distinct value and go unnoticed.
        EXPECT_FALSE(role->empty());
        seen.insert(role->str());
    }
    // Ten function keys and the fifteen roles listed above make 25. A key used twice collapses
    // into one set entry and leaves the count short.
    EXPECT_EQ(seen.size(), 25u) << "two roles share a key";
}

TEST(SessionDefaults, ColoursAndTablesAreFilled) {
    auto colour = fresh_session();
    const ColourTable& c = colour->colours;
    EXPECT_NE(c.screen.normal.foreground, c.screen.normal.background);
    EXPECT_EQ(c.screen.highlight.foreground, 15);  // derived: grey base + 8
    EXPECT_EQ(c.screen.reverse.background, c.screen.normal.foreground);
    EXPECT_TRUE(colour->mono_marker.empty());
    EXPECT_EQ(colour->rule_char, 205);
    EXPECT_EQ(colour->date_separator_field.str(), "/");
    EXPECT_EQ(colour->program_drive.str(), "P:");
    EXPECT_EQ(colour->data_drive.str(), "C:");
    EXPECT_EQ(colour->printing.output_target, -1);
    const ReadOnlyTables& t = colour->tables;
    // In the word tables below the index is the number itself: slot 12 is the twelfth month, slot
    // 19 is "nineteen", tens slot 9 is 90, and scale slot 3 is the third power of a thousand.
    EXPECT_EQ(t.function_names.view().substr(0, 4), "ASC(");
    EXPECT_EQ(t.month_names[12].str(), "December");
    EXPECT_EQ(t.unit_words[19].str(), "nineteen");
    EXPECT_EQ(t.tens_words[9].str(), "ninety");
    EXPECT_EQ(t.scale_words[3].str(), "billion");
    EXPECT_EQ(t.currency_name.str(), "Dollars");
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(t.error_classes[n].empty()) << n;

    // A second record, filled with the mono flag set, must carry the marker that the colour record
    // leaves empty.
    auto mono = std::make_unique<SessionRecord>();
    fill_session_record(StartLocations{}, true, mono.get());
    EXPECT_EQ(mono->mono_marker.str(), "M");
    EXPECT_EQ(mono->colours.screen.normal.foreground, 7);
    EXPECT_EQ(mono->colours.screen.normal.background, 0);
    EXPECT_EQ(mono->colours.screen.blink.foreground, 16);
}

// Where a case puts the customer file, relative to the host folder that both drives map to.
enum class DataFile { none, at_root, in_work };

// One row of the restore test: what is stored and asked for first, then the session expected
// afterwards.
struct Restore {
    const char* name;
    // When false, no QX.CFG is written, and the stored drive in the row has no effect.
    bool write_file;
    const char* drive;      // stored data drive
    bool location_changed;  // --data, or C: not the last session's folder
    DataFile data_file;     // where CUST.DBF is
    // The database named on the command line; empty when none was given.
    const char* db_option;
    const char* want_drive;
    const char* want_dir;
    const char* want_name;
    // Shows whether the file was taken up: a fresh session has 1 and the stored file holds 0.
    int want_help;
};

TEST(SavedSession, QxCfgIsRestoredUnderTheCommandLinesChoices) {
    using enum DataFile;
    // The stored name survives only if its file is found in the location finally used. In "new
    // location, file gone" the session stays at C: with no directory, so CUST is sought at the
    // root; the file lies in Work, and the name ends up empty. A name given by option is kept even
    // with no file there, as "--db wins" shows.
    const Restore cases[] = {
        {"no file", false, "D:", false, at_root, "", "C:", "", "", 1},
        {"stored location", true, "D:", false, in_work, "", "D:", "WORK\\", "CUST", 0},
        {"stored location, file gone", true, "D:", false, at_root, "", "D:", "WORK\\", "", 0},
        {"--db wins", true, "D:", false, none, "OTHER", "D:", "WORK\\", "OTHER", 0},
        {"new location, file there", true, "D:", true, at_root, "", "C:", "", "CUST", 0},
        {"new location, file gone", true, "D:", true, in_work, "", "C:", "", "", 0},
        {"unmapped drive", true, "Q:", false, none, "", "C:", "", "", 0},
    };
    for (const Restore& c : cases) {
        TempFolder home, data;
        // C and D share one host folder, so a row only has to say root or Work, and the expected
        // drive text alone tells which drive was chosen. Q is left unmapped for the last row.
        platform::PlatformConfig config;
        config.drives[0].letter = 'C';
        config.drives[0].host_root = data.path().string();
        config.drives[1].letter = 'D';
        config.drives[1].host_root = data.path().string();
        fs::create_directories(data.path() / "Work");
        if (c.data_file == at_root) std::ofstream(data.path() / "cust.dbf") << "x";
        if (c.data_file == in_work) std::ofstream(data.path() / "Work" / "Cust.DBF") << "x";
        if (c.write_file) {
            // Only the drive differs between rows; the directory and name are the same in each
            // stored file.
            framework::QxConfig stored{c.drive, "WORK\\", "CUST", 0, "B", 0};
            framework::SettingsRecord bytes = encode_qx_config(stored);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the restore reads the file.
            std::ofstream(home.path() / "QX.CFG", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        auto record = fresh_session();
        restore_saved_session(home.path().string(), {c.location_changed, c.db_option}, config,
                              record.get());
        EXPECT_EQ(record->data_drive.str(), c.want_drive) << c.name;
        EXPECT_EQ(record->data_dir.str(), c.want_dir) << c.name;
        EXPECT_EQ(record->database.name.str(), c.want_name) << c.name;
        EXPECT_EQ(record->help_mode, c.want_help) << c.name;
    }
}

TEST(SavedSession, DamagedQxCfgChangesNothing) {
    // Two inputs are too short, empty and one byte, and two are 256 bytes long with unusable
    // content: all zeros, and a drive that is a digit rather than a letter.
    for (const std::string& bytes : {std::string(), std::string(256, '\0'), std::string("C"),
                                     std::string("1:") + std::string(254, 'x')}) {
        TempFolder home;
        std::ofstream(home.path() / "QX.CFG", std::ios::binary) << bytes;
        platform::PlatformConfig config;
        auto record = fresh_session();
        restore_saved_session(home.path().string(), {}, config, record.get());
        EXPECT_EQ(record->data_drive.str(), "C:");
        EXPECT_TRUE(record->database.name.empty());
        // The default 1 must survive; a zero here would mean that part of the damaged file had
        // been applied.
        EXPECT_EQ(record->help_mode, 1);
    }
}

// Builds one executables folder and one home folder that holds each kind of entry the preparation
// can meet, then runs it twice.
TEST(ProgramFolder, LinksEachProgramAndLeavesTheUsersFilesAlone) {
    TempFolder executables, home;
    // Creates a small script with exactly the given permissions, so a case can differ in name or
    // in mode alone.
    auto make = [&](const char* name, fs::perms mode) {
        fs::path file = executables.path() / name;
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, mode);
    };
    make("QXMAIN", fs::perms::owner_all);
    make("QXVIEW", fs::perms::owner_all);
    make("notes.txt", fs::perms::owner_all);                 // not a program name
    make("QXDATA", fs::perms::owner_read);                   // not executable
    std::ofstream(home.path() / "QXVIEW") << "mine";         // the user's own file
    // This link has a program's name but the wrong target, so it must be replaced, unlike the
    // regular file QXVIEW above.
    fs::create_symlink("/nowhere", home.path() / "QXMAIN");  // a stale link
    // A test program an older build put among the executables, and a link of the user's own.
    fs::create_symlink(executables.path() / "QXTEST1", home.path() / "QXTEST1");
    fs::create_symlink("/elsewhere/TOOL", home.path() / "MYTOOL");
    std::string error;
    // ASSERT rather than EXPECT, because read_symlink below throws when the link was not made.
    ASSERT_TRUE(prepare_program_home(home.path().string(), executables.path().string(), &error))
        << error;
    EXPECT_EQ(fs::read_symlink(home.path() / "QXMAIN"), executables.path() / "QXMAIN");
    EXPECT_FALSE(fs::is_symlink(home.path() / "QXVIEW"));
    EXPECT_FALSE(fs::exists(home.path() / "notes.txt"));
    EXPECT_FALSE(fs::exists(home.path() / "QXDATA"));
    // The link itself has to be examined. Its target does not exist, so fs::exists would answer
    // false whether or not the link had been removed. The same holds for MYTOOL, which must stay.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(home.path() / "QXTEST1")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(home.path() / "MYTOOL")));
    // A second start finds everything in place.
    ASSERT_TRUE(prepare_program_home(home.path().string(), executables.path().string(), &error));
    EXPECT_EQ(fs::read_symlink(home.path() / "QXMAIN"), executables.path() / "QXMAIN");
}

}  // namespace
}  // namespace qb::launcher

/*
 * Tests the DOS file layer against real folders in a temporary directory: name resolution, current
 * directories, wildcard searches, handles, and the screen and printer devices. The fixture maps
 * two drives in a new machine block for each test, and the tests then compare DOS error codes with
 * what is really on the host disk. Open handles outlive a fixture unless closed, so teardown
 * closes them before it removes the folder.
 */
#include "platform/dos_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/devices.h"
#include "platform/dos_names.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace qb::platform {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is written and closed when the statement ends.
void touch(const fs::path& path, std::string_view text = "") {
    std::ofstream(path, std::ios::binary) << text;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// C: is a writable folder, R: a read-only one, and a folder beside them is "outside".
class DosFilesTest : public ::testing::Test {
  protected:
    // Host names are in mixed case on purpose, so that a match proves the lookup ignores case.
    // long_file_name.txt has no 8.3 form and stands for host files DOS programs must not see.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(create_machine_block(&error)) << error;
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/qb-dos-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Resolved paths are compared as text later, so links in the temporary path itself must be
        // gone.
        base_ = fs::canonical(pattern);
        fs::create_directories(base_ / "c" / "Data" / "sub");
        fs::create_directories(base_ / "r");
        fs::create_directories(base_ / "outside");
        touch(base_ / "c" / "Data" / "People.dbf", "people");
        touch(base_ / "c" / "ROOT.TXT", "root");
        touch(base_ / "c" / "long_file_name.txt");
        touch(base_ / "r" / "READ.ME", "r");
        touch(base_ / "outside" / "SECRET.TXT", "secret");
        map(0, 'C', base_ / "c", false);
        map(1, 'R', base_ / "r", true);
        platform_config().current_drive = 'C';
    }
    void TearDown() override {
        dos_close_all();
        fs::remove_all(base_);
    }
    // An empty current directory means the drive's root.
    void map(int slot, char letter, const fs::path& root, bool read_only) {
        DriveMapping& drive = platform_config().drives[slot];
        drive.letter = letter;
        drive.read_only = read_only ? 1 : 0;
        drive.host_root.assign(root.string());
        drive.current_dir.clear();
    }
    int resolve(std::string_view name, bool for_create, std::string* host) {
        // Starting at -1 shows that success, too, must store its 0.
        int error = -1;
        resolve_dos_path(name, for_create, host, &error);
        return error;
    }
    fs::path base_;
};

TEST_F(DosFilesTest, ResolvesNamesCaseInsensitivelyAndRefusesWhatDosRefuses) {
    // These three lead out of the drive and must give 75. The dangling one matters for creating:
    // following it would make NEW.TXT outside the drive.
    fs::create_symlink(base_ / "outside", base_ / "c" / "ESCAPE");
    fs::create_symlink(base_ / "outside" / "SECRET.TXT", base_ / "c" / "LINK.TXT");
    fs::create_symlink(base_ / "outside" / "NEW.TXT", base_ / "c" / "DANGLE.TXT");
    // Links that stay inside the drive, however they are written, are followed.
    fs::create_symlink("ROOT.TXT", base_ / "c" / "INSIDE.TXT");
    fs::create_symlink(base_ / "c" / "Data" / "People.dbf", base_ / "c" / "ABSOLUTE.DBF");
    fs::create_symlink("Data", base_ / "c" / "DATALINK");
    fs::create_symlink("../ROOT.TXT", base_ / "c" / "Data" / "UP.TXT");
    fs::create_symlink("../../outside/SECRET.TXT", base_ / "c" / "Data" / "CLIMB.TXT");
    fs::create_symlink("../c/Data", base_ / "c" / "ROUND");  // out of the drive and back in
    // In this table 52 is a malformed name, 53 a missing file, 71 an unmapped drive, 75 a link
    // leading outside, and 76 a missing folder or a climb above the root. An existing name keeps
    // its host spelling, a new one is made upper case, and one trailing dot is dropped, so
    // "DATA.\NEW." becomes Data/NEW while "A.." is refused. A followed link keeps its own name in
    // the host path.
    struct Case {
        std::string_view name;
        bool for_create;
        int error;
        std::string_view host;  // relative to base_, when error is 0
    } cases[] = {
        {"C:\\DATA\\PEOPLE.DBF", false, 0, "c/Data/People.dbf"},
        {"c:/data/people.DBF", false, 0, "c/Data/People.dbf"},
        {"DATA\\SUB\\..\\PEOPLE.DBF", false, 0, "c/Data/People.dbf"},
        {"C:\\DATA\\NEW.DBF", true, 0, "c/Data/NEW.DBF"},
        {"C:\\ROOT.TXT", false, 0, "c/ROOT.TXT"},
        {"C:\\DATA.\\NEW.", true, 0, "c/Data/NEW"},
        {"C:\\DATA\\A..", true, 52, ""},
        {"C:\\DATA\\new.dbf", true, 0, "c/Data/NEW.DBF"},
        {"C:\\DATA\\NEW.DBF", false, 53, ""},
        {"C:\\NODIR\\NEW.DBF", true, 76, ""},
        {"C:\\ROOT.TXT\\X.DBF", true, 76, ""},
        {"Q:\\ROOT.TXT", false, 71, ""},
        {"C:\\..\\OUTSIDE\\SECRET.TXT", false, 76, ""},
        {"..\\SECRET.TXT", false, 76, ""},
        {"C:\\LONG_FILE_NAME.TXT", false, 52, ""},
        {"C:\\TOOLONGNAME.DBF", true, 52, ""},
        {"C:\\A.DBFX", true, 52, ""},
        {"C:\\A B.DBF", true, 52, ""},
        {"C:\\A*.DBF", false, 52, ""},
        {"C:\\DATA\\\\X.DBF", true, 52, ""},
        {"", false, 52, ""},
        {"C:", false, 52, ""},
        {"C:\\DATA\\", true, 52, ""},
        {"C:\\ESCAPE\\SECRET.TXT", false, 75, ""},
        {"C:\\LINK.TXT", false, 75, ""},
        {"C:\\DANGLE.TXT", true, 75, ""},
        {"C:\\INSIDE.TXT", false, 0, "c/INSIDE.TXT"},
        {"C:\\ABSOLUTE.DBF", false, 0, "c/ABSOLUTE.DBF"},
        {"C:\\DATALINK\\PEOPLE.DBF", false, 0, "c/DATALINK/People.dbf"},
        {"C:\\DATALINK\\NEW.DBF", true, 0, "c/DATALINK/NEW.DBF"},
        {"C:\\DATA\\UP.TXT", false, 0, "c/Data/UP.TXT"},
        {"C:\\DATA\\CLIMB.TXT", false, 75, ""},
        {"C:\\ROUND\\PEOPLE.DBF", false, 0, "c/ROUND/People.dbf"},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(resolve(c.name, c.for_create, &host), c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(host, (base_ / c.host).string()) << c.name;
        }
    }
}

TEST_F(DosFilesTest, CurrentDirectoryIsKeptPerDrive) {
    fs::create_directories(base_ / "r" / "Docs");
    // Changing the directory on R: leaves C: current. Drive 0 asks for the current drive, and the
    // directory comes back in upper case with a trailing backslash.
    EXPECT_EQ(dos_change_directory("data\\SUB"), 0);
    EXPECT_EQ(dos_change_directory("R:\\DOCS"), 0);
    std::string directory;
    EXPECT_EQ(dos_current_directory(0, &directory), 0);
    EXPECT_EQ(directory, "DATA\\SUB\\");
    EXPECT_EQ(dos_current_directory('R', &directory), 0);
    EXPECT_EQ(directory, "DOCS\\");
    EXPECT_EQ(dos_current_drive(), 'C');

    // Goes from DATA\SUB up to DATA, so the bare PEOPLE.DBF is found there, while a leading
    // backslash starts at the root whatever the current directory is.
    EXPECT_EQ(dos_change_directory(".."), 0);
    std::string host;
    EXPECT_EQ(resolve("PEOPLE.DBF", false, &host), 0);
    EXPECT_EQ(resolve("\\ROOT.TXT", false, &host), 0);
    EXPECT_EQ(dos_change_directory("C:\\NOPE"), 76);
    // A file is no folder, so this gives the same error as a missing one.
    EXPECT_EQ(dos_change_directory("ROOT.TXT"), 76);
    EXPECT_EQ(dos_change_directory("X:\\"), 71);
    EXPECT_EQ(dos_current_directory('X', &directory), 71);

    // Switches to R: and puts it back at its root, where DOCS was current before.
    EXPECT_EQ(dos_make_current("R:", ""), 0);
    EXPECT_EQ(dos_current_drive(), 'R');
    EXPECT_EQ(dos_current_directory(0, &directory), 0);
    EXPECT_EQ(directory, "");
    // A refused switch leaves the current drive as it was.
    EXPECT_EQ(dos_set_current_drive('Z'), 71);
    EXPECT_EQ(dos_current_drive(), 'R');
}

TEST_F(DosFilesTest, FindFirstAndNextMatchWildcardsInNameOrder) {
    // Created out of order and in mixed case; the results must come back sorted and in upper case.
    for (const char* name : {"B.DBF", "a.dbf", "AB.NDX", "ABC", "ZZ.DBT"}) {
        touch(base_ / "c" / "Data" / name);
    }
    // Links are listed when their target is inside the drive.
    fs::create_symlink("B.DBF", base_ / "c" / "Data" / "LINKED.DBF");
    // Neither this link nor the dangling one may appear below, though both names match *.DBF.
    fs::create_symlink(base_ / "outside" / "SECRET.TXT", base_ / "c" / "Data" / "OUT.DBF");
    fs::create_symlink("GONE.DBF", base_ / "c" / "Data" / "DANGLE.DBF");
    // A pattern without a dot matches names without an extension, so "*" finds ABC but not A.DBF.
    // "AB?" leaves out AB.NDX for the same reason. A bare folder, "C:\DATA\" or ".", lists all
    // that *.* would. Folders appear just when asked for, and LONG_FILE_NAME.TXT is missing from
    // *.TXT because it is not 8.3.
    struct Case {
        std::string_view pattern;
        bool with_directories;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\DATA\\*.DBF", false, {"A.DBF", "B.DBF", "LINKED.DBF", "PEOPLE.DBF"}},
        {"DATA\\?.DBF", false, {"A.DBF", "B.DBF"}},
        {"DATA\\A*.*", false, {"A.DBF", "AB.NDX", "ABC"}},
        {"DATA\\*", false, {"ABC"}},
        {"DATA\\*", true, {"ABC", "SUB"}},
        {"DATA\\AB?", false, {"ABC"}},
        {"DATA\\*.DB?", false, {"A.DBF", "B.DBF", "LINKED.DBF", "PEOPLE.DBF", "ZZ.DBT"}},
        {"*.TXT", false, {"ROOT.TXT"}},
        {"C:\\DATA\\",
         true,
         {"A.DBF", "AB.NDX", "ABC", "B.DBF", "LINKED.DBF", "PEOPLE.DBF", "SUB", "ZZ.DBT"}},
        {".", false, {"ROOT.TXT"}},
    };
    for (const Case& c : cases) {
        DosFindState state;
        DosDirEntry entry;
        std::vector<std::string> found;
        // Any error ends the loop, so a failed first search shows as an empty list.
        for (int error = dos_find_first(c.pattern, c.with_directories, &state, &entry); error == 0;
             error = dos_find_next(&state, &entry)) {
            found.push_back(entry.name);
        }
        EXPECT_EQ(found, c.names) << c.pattern;
    }
    DosFindState state;
    DosDirEntry entry;
    // A folder without a match gives 53, a missing folder 76.
    EXPECT_EQ(dos_find_first("DATA\\*.XYZ", false, &state, &entry), 53);
    EXPECT_EQ(dos_find_first("NOPE\\*.*", false, &state, &entry), 76);
    EXPECT_EQ(dos_find_first("DATA\\PEOPLE.DBF", false, &state, &entry), 0);
    // The size of the text "people" written in SetUp.
    EXPECT_EQ(entry.size, 6);
    EXPECT_EQ(dos_find_next(&state, &entry), kDosNoMoreFiles);
}

TEST_F(DosFilesTest, FilesReadWriteSeekAndReportDosErrors) {
    int h = 0;
    ASSERT_EQ(dos_create("DATA\\work.tmp", &h), 0);
    EXPECT_EQ(dos_write(h, "hello world"), 0);
    std::int64_t position = 0;
    // Offset 6 is the "w", so 5 bytes are left; dos_read returns this short count without an
    // error.
    EXPECT_EQ(dos_seek(h, 6, DosSeek::from_start, &position), 0);
    char buffer[16] = {};
    std::size_t got = 0;
    EXPECT_EQ(dos_read(h, buffer, sizeof buffer, &got), 0);
    EXPECT_EQ(std::string(buffer, got), "world");
    EXPECT_EQ(dos_seek(h, 0, DosSeek::from_start, nullptr), 0);
    // The file holds 11 bytes, and an exact read of 12 must fail where dos_read would return
    // fewer.
    EXPECT_EQ(dos_read_exact(h, buffer, 12), kDosReadPastEnd);
    EXPECT_EQ(dos_flush(h), 0);
    EXPECT_EQ(dos_close(h), 0);
    // A handle that is no longer open is reported with the bad name code.
    EXPECT_EQ(dos_close(h), kDosBadName);
    EXPECT_TRUE(fs::exists(base_ / "c" / "Data" / "WORK.TMP"));

    // The file was created as work.tmp but stored in upper case, so this name is taken.
    EXPECT_EQ(dos_create_new("DATA\\WORK.TMP", &h), kDosFileExists);
    EXPECT_EQ(dos_open("DATA\\MISSING.TXT", DosAccess::read, &h), kDosFileNotFound);
    EXPECT_EQ(dos_open("DATA\\SUB", DosAccess::read, &h), kDosAccessError);
    // Opening for writing on a read-only drive fails at once. Reading is allowed there, and a
    // write through that read handle then gives an access error instead of write protected.
    EXPECT_EQ(dos_open("R:\\READ.ME", DosAccess::read_write, &h), kDosWriteProtected);
    EXPECT_EQ(dos_create("R:\\NEW.TXT", &h), kDosWriteProtected);
    EXPECT_EQ(dos_delete("R:\\READ.ME"), kDosWriteProtected);
    ASSERT_EQ(dos_open("R:\\READ.ME", DosAccess::read, &h), 0);
    EXPECT_EQ(dos_write(h, "x"), kDosAccessError);
    EXPECT_EQ(dos_close(h), 0);

    // Append starts at the end, so the 11 bytes stay and "!" becomes the twelfth.
    ASSERT_EQ(dos_open("DATA\\WORK.TMP", DosAccess::append, &h), 0);
    EXPECT_EQ(dos_write(h, "!"), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(slurp(base_ / "c" / "Data" / "WORK.TMP"), "hello world!");

    // Renaming does not replace an existing file and does not move between drives; the drive check
    // gives an access error even though R: is also read-only.
    EXPECT_EQ(dos_rename("DATA\\WORK.TMP", "DATA\\PEOPLE.DBF"), kDosFileExists);
    EXPECT_EQ(dos_rename("DATA\\WORK.TMP", "R:\\WORK.TMP"), kDosAccessError);
    EXPECT_EQ(dos_rename("DATA\\GONE.TMP", "DATA\\X.TMP"), kDosFileNotFound);
    EXPECT_EQ(dos_rename("DATA\\WORK.TMP", "data\\done.tmp"), 0);
    EXPECT_TRUE(fs::exists(base_ / "c" / "Data" / "DONE.TMP"));
    EXPECT_EQ(dos_delete("DATA\\DONE.TMP"), 0);
    EXPECT_EQ(dos_delete("DATA\\DONE.TMP"), kDosFileNotFound);
    // Deleting is for files; a folder is refused.
    EXPECT_EQ(dos_delete("DATA\\SUB"), kDosAccessError);
}

TEST_F(DosFilesTest, AFullDiskAndABadSeekAreReported) {
    int h = 0;
    ASSERT_EQ(dos_create("FULL.DAT", &h), 0);
    EXPECT_EQ(dos_seek(h, -1, DosSeek::from_start, nullptr), kDosBadPosition);
    // A file-size limit makes the disk "full" after 100 bytes, in a child so the limit goes
    // with it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the limit raises SIGXFSZ, which would end the child; when ignored, the write
        // fails with an error code instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The first 100 bytes fit and the rest do not, so dos_write must not take the short write
        // for success. Its code travels as the exit status, and _exit keeps the child from running
        // the rest of the test and the teardown.
        _exit(dos_write(h, std::string(200, 'x')));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kDosDiskFull);
    EXPECT_EQ(dos_close(h), 0);
}

TEST_F(DosFilesTest, HandlesRunOutAndTempFilesAreUnique) {
    int handles[kMaxDosHandles];
    std::string names[kMaxDosHandles];
    // Takes up all handles, keeping each file open so that the next open has to fail.
    for (int i = 0; i < kMaxDosHandles; ++i) {
        ASSERT_EQ(dos_create_temp("C:\\DATA\\", &names[i], &handles[i]), 0);
        // Checks the part after the last backslash, since the returned name may include a folder.
        EXPECT_TRUE(is_dos_name(names[i].substr(names[i].rfind('\\') + 1)));
    }
    int extra = 0;
    EXPECT_EQ(dos_open("ROOT.TXT", DosAccess::read, &extra), kDosTooManyFiles);
    // Freeing a single handle is enough for the next open to succeed.
    EXPECT_EQ(dos_close(handles[0]), 0);
    EXPECT_EQ(dos_open("ROOT.TXT", DosAccess::read, &extra), 0);
    dos_close_all();
    // Two temporary files with the same name would make this count too low.
    std::size_t count = std::distance(fs::directory_iterator(base_ / "c" / "Data"), {});
    EXPECT_EQ(count, 2u + kMaxDosHandles);  // People.dbf, sub and the temp files
}

TEST_F(DosFilesTest, ScreenDeviceIsATeletypeThatScrolls) {
    ScreenMemory& screen = screen_memory();
    // An unusual attribute in every cell lets the test see whether the scrolled-in row keeps its
    // colour.
    for (ScreenCell& cell : screen.cells) cell = {' ', 0x17};
    screen.cursor_row = 23;
    screen.cursor_column = 0;
    int h = 0;
    ASSERT_EQ(dos_open("scrn:", DosAccess::write, &h), 0);
    // ONE goes to row 23 and TWO to row 24, and the second line feed scrolls both up. On the new
    // row X is in column 0, the tab fills 1 to 7, Y lands in 8, the backspace returns to 8 and "!"
    // overwrites it, leaving the cursor at 9.
    EXPECT_EQ(dos_write(h, "ONE\r\nTWO\r\nX\tY\b!"), 0);
    EXPECT_EQ(dos_close(h), 0);
    auto row_text = [&](int row, int length) {
        std::string text;
        for (int c = 0; c < length; ++c)
            text += char(screen.cells[row * kScreenColumns + c].character);
        return text;
    };
    EXPECT_EQ(row_text(22, 3), "ONE");  // scrolled up by one
    EXPECT_EQ(row_text(23, 3), "TWO");
    EXPECT_EQ(row_text(24, 9), "X       !");
    EXPECT_EQ(screen.cells[24 * kScreenColumns].attribute, 0x17);
    EXPECT_EQ(screen.cursor_row, 24);
    EXPECT_EQ(screen.cursor_column, 9);
}

TEST_F(DosFilesTest, ScreenDeviceWrapsLongLines) {
    ScreenMemory& screen = screen_memory();
    screen.cursor_row = 0;
    screen.cursor_column = 78;
    // A and B fill columns 78 and 79, C wraps to cell 80, the start of row 1, and D leaves the
    // cursor at column 2.
    screen_teletype("ABCD");
    EXPECT_EQ(screen.cells[78].character, 'A');
    EXPECT_EQ(screen.cells[79].character, 'B');
    EXPECT_EQ(screen.cells[80].character, 'C');
    EXPECT_EQ(screen.cursor_row, 1);
    EXPECT_EQ(screen.cursor_column, 2);
}

TEST_F(DosFilesTest, PrinterGoesToTheConfiguredFileOrCommand) {
    int h = 0;
    EXPECT_EQ(dos_open("LPT1:", DosAccess::write, &h), kDosDeviceFault);  // no target set

    fs::path file = base_ / "printer.out";
    platform_config().printer_target.assign(file.string());
    // The device names share one target, and each open appends, so the file collects all three
    // lines in order.
    for (const char* device : {"LPT1:", "prn", "LPT2"}) {
        ASSERT_EQ(dos_open(device, DosAccess::write, &h), 0) << device;
        EXPECT_EQ(dos_write(h, std::string(device) + "\r\n"), 0);
        EXPECT_EQ(dos_close(h), 0);
    }
    EXPECT_EQ(slurp(file), "LPT1:\r\nprn\r\nLPT2\r\n");

    // A command gets the bytes on its standard input; its arguments are passed as they are.
    fs::path copy = base_ / "copy$(x);.out";
    platform_config().printer_target.assign("|dd status=none of=" + copy.string());
    ASSERT_EQ(dos_open("LPT1:", DosAccess::write, &h), 0);
    EXPECT_EQ(dos_write(h, "page\f"), 0);
    EXPECT_EQ(dos_close(h), 0);
    // The file can be read now because closing waited for the command to end.
    EXPECT_EQ(slurp(copy), "page\f");

    platform_config().printer_target.assign("|false");
    ASSERT_EQ(dos_open("PRN", DosAccess::write, &h), 0);
    // The result is ignored because it depends on timing: the pipe may take the bytes before the
    // command ends, or the write may fail. The exit status at close is what counts.
    dos_write(h, "lost");
    EXPECT_EQ(dos_close(h), kDosDeviceFault);
    platform_config().printer_target.assign("|/no/such/command");
    // Opening succeeds since the fork worked; the failed exec in the child is seen at close.
    ASSERT_EQ(dos_open("PRN", DosAccess::write, &h), 0);
    EXPECT_EQ(dos_close(h), kDosDeviceFault);
}

TEST(DosNames, EightDotThreeAndWildcards) {
    EXPECT_TRUE(is_dos_name("PEOPLE.DBF"));
    EXPECT_TRUE(is_dos_name("a_b-c~1"));
    EXPECT_TRUE(is_dos_name("QX.PTA"));
    EXPECT_FALSE(is_dos_name("NINECHARS"));
    EXPECT_FALSE(is_dos_name(".DBF"));
    // A trailing dot is refused here, though path resolution drops one before it looks at the
    // name.
    EXPECT_FALSE(is_dos_name("A."));
    EXPECT_FALSE(is_dos_name("A.B.C"));
    EXPECT_FALSE(is_dos_name("A+B"));
    EXPECT_FALSE(is_dos_name("A?"));
    EXPECT_TRUE(is_dos_name("A?", true));
    // *.* also matches a name without an extension, while "*" alone matches nothing but such
    // names.
    EXPECT_TRUE(dos_name_matches("*.*", "ANY"));
    EXPECT_TRUE(dos_name_matches("*.*", "ANY.DBF"));
    EXPECT_FALSE(dos_name_matches("*", "ANY.DBF"));
    EXPECT_TRUE(dos_name_matches("QX.PT?", "qx.pta"));
    // A question mark at the end may stand for no character, but never for two.
    EXPECT_TRUE(dos_name_matches("QX.PT?", "QX.PT"));
    EXPECT_FALSE(dos_name_matches("QX.PT?", "QX.PTAB"));
    EXPECT_TRUE(dos_name_matches("PEOPLE.SR?", "PEOPLE.SRC"));
    EXPECT_FALSE(dos_name_matches("PEOPLE.SR?", "PEOPLE2.SRC"));
}

}  // namespace
}  // namespace qb::platform

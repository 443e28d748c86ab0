// QXCOPY's copy, summarize, delete range, backup and duplicate design in whole sessions over the
// demo database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "demo/demo_database.h"
#include "engine/dbf_file.h"
#include "tests/session_helper.h"

namespace qb::copy {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::run_shell;
using qb::testing::Session;
using qb::testing::SessionResult;

// images and deleted run side by side, and index i is record i + 1 of the file. The offsets in
// fields count within an image, which starts after the deleted mark.
struct Records {
    std::vector<std::string> images;
    std::vector<bool> deleted;
    std::vector<engine::DbfField> fields;
};

// A file that cannot be opened, or is not a database, gives an empty result and no test failure,
// so the checks on the contents have to notice it.
Records read_records(const fs::path& path) {
    Records out;
    std::unique_ptr<engine::File> file;
    if (!engine::open_posix_file(path.string(), false, false, &file).ok()) return out;
    std::unique_ptr<engine::DbfFile> dbf;
    if (!engine::DbfFile::open(std::move(file), false, &dbf).ok()) return out;
    out.fields = dbf->fields();
    for (std::uint32_t rec = 1; rec <= dbf->record_count(); ++rec) {
        std::string image(dbf->image_length(), ' ');
        bool deleted = false;
        dbf->read_record(rec,
                         MutableBytes(reinterpret_cast<std::uint8_t*>(image.data()), image.size()),
                         &deleted);
        out.images.push_back(image);
        out.deleted.push_back(deleted);
    }
    return out;
}

// The value keeps its padding blanks, as it stands in the file. A name that is not in the table
// gives "".
std::string field_of(const Records& r, std::size_t record, const std::string& name) {
    for (const auto& f : r.fields)
        if (f.name == name) return r.images[record].substr(f.offset, f.width);
    return "";
}

// An exit status of 0 means the import worked. Tests that compare with Python skip themselves when
// it did not.
bool dbfread_installed() {
    return std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // The order of a directory iterator is unspecified; sorting lets two listings be compared with
    // ==.
    std::sort(out.begin(), out.end());
    return out;
}

// Sets the deleted mark of every `step`-th record of a .DBF file, as another program would.
void mark_every(const fs::path& dbf, int step) {
    std::fstream file(dbf, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[12] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    // A .DBF header is little-endian: the record count is in bytes 4 to 7, the header's length in
    // 8 and 9, the length of a record in 10 and 11.
    const std::uint32_t count = head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24;
    const std::uint32_t header = head[8] | head[9] << 8, length = head[10] | head[11] << 8;
    // Counting starts at record 1, so a step of 7 marks records 1, 8, 15 and so on. The step has
    // to be positive or the loop does not end.
    for (std::uint32_t rec = 1; rec <= count; rec += static_cast<std::uint32_t>(step)) {
        // The first byte of a record is its deleted mark, and '*' sets it. Record 8 starts seven
        // record lengths after the header.
        file.seekp(header + (rec - 1) * length);
        file.put('*');
    }
}

// Googletest makes a new fixture for each test, so each starts from its own freshly written demo
// database and what one test marks or deletes does not reach the next.
class CopySession : public ::testing::Test {
  protected:
    void SetUp() override {
        // write_demo_database returns "" when it worked. A fatal failure in SetUp keeps the test
        // body from running on a database that is not there.
        ASSERT_EQ(demo::write_demo_database(read_text(QB_DEMO_CSV_PATH), s.data_dir().string()),
                  "");
    }
    Session s;
};

TEST_F(CopySession, CopyDatabaseCopiesTheLiveRecordsOfTheRangeToANewDatabase) {
    // One session tries three names: CUSTOMER, refused because it exists, SUBSET, which is copied,
    // and PART, which is stopped during the walk. Each snap keeps the screen as it is at that
    // point in the keys, for the checks after the run.
    s.type(
        "<Enter>UC"
        "CUSTOMER<Enter>" +
        s.snap("exists.txt") +
        "<Enter>"
        "SUBSET<Enter>" +
        "<F10>" + s.snap("copied.txt") + "<Enter>" + s.snap("menu.txt") +
        // Esc while the range is walked, then Y: no copy, rather than part of the range.
        "UCPART<Enter><F10><Ahead><Esc>Y" + s.snap("stopped.txt") + "<Enter>Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_NE(read_text(s.root() / "exists.txt").find("C:CUSTOMER.DBF exists already"),
              std::string::npos);
    const Records from = read_records(s.data_dir() / "CUSTOMER.DBF");
    const Records to = read_records(s.data_dir() / "SUBSET.DBF");
    std::vector<std::string> live;
    for (std::size_t i = 0; i < from.images.size(); ++i)
        if (!from.deleted[i]) live.push_back(field_of(from, i, "LASTNAME"));
    // In the range's order, which is the primary index's (LASTNAME+FIRSTNAME).
    std::vector<std::string> copied;
    for (std::size_t i = 0; i < to.images.size(); ++i)
        copied.push_back(field_of(to, i, "LASTNAME"));
    // The order is checked before the contents. Once copied is known to be sorted, comparing it
    // with the sorted live names shows both that the right records came over and that they came in
    // index order.
    EXPECT_TRUE(std::is_sorted(copied.begin(), copied.end()));
    std::sort(live.begin(), live.end());
    EXPECT_EQ(copied, live);
    EXPECT_NE(read_text(s.root() / "copied.txt")
                  .find(std::to_string(live.size()) + " records copied to C:SUBSET"),
              std::string::npos)
        << read_text(s.root() / "copied.txt");
    EXPECT_TRUE(fs::exists(s.data_dir() / "SUBSET.DBT"));
    EXPECT_NE(read_text(s.root() / "stopped.txt").find("Copy stopped: no database was made"),
              std::string::npos)
        << read_text(s.root() / "stopped.txt");
    // The stop comes while the records are still being chosen, so not even an empty PART.DBF may
    // be left.
    EXPECT_FALSE(fs::exists(s.data_dir() / "PART.DBF"));
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Current Database  : C:CUSTOMER"),
              std::string::npos);
}

TEST_F(CopySession, DeleteRangeMarksUnmarksAndMarksDuplicatesByKey) {
    // Read before the session runs, as the marks are changed in this same file and the test needs
    // both states.
    const Records before = read_records(s.data_dir() / "CUSTOMER.DBF");
    // Duplicates by STATE: the first record of each state stays.
    s.type(
        "<Enter>GDD"
        "STATX<Enter>" +
        s.snap("nofield.txt") +
        "<Enter>"
        "STATE<Enter><F10>" +
        s.snap("ask.txt") + "Y<Enter>");
    SessionResult r = s.run();
    // These keys do not end with Q as those of the other tests do, and the session then ends with
    // 3, not 0.
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_NE(read_text(s.root() / "nofield.txt").find("There is no field STATX"),
              std::string::npos);
    const Records after = read_records(s.data_dir() / "CUSTOMER.DBF");
    // Each state keeps exactly one live record (the first in the range's order); the records
    // deleted before stay deleted.
    std::map<std::string, int> live_after;
    std::set<std::string> states;
    std::size_t live_before = 0;
    // The same index stands for the same record before and after, because marking changes neither
    // the number nor the order of the records in the file.
    for (std::size_t i = 0; i < before.images.size(); ++i) {
        if (before.deleted[i]) {
            EXPECT_TRUE(after.deleted[i]);
            continue;
        }
        ++live_before;
        states.insert(field_of(before, i, "STATE"));
        if (!after.deleted[i]) ++live_after[field_of(before, i, "STATE")];
    }
    // A state that lost all its live records would be missing from live_after and so escape the
    // count of 1 below; comparing the sizes catches it.
    EXPECT_EQ(live_after.size(), states.size());
    for (const auto& [state, count] : live_after) EXPECT_EQ(count, 1) << state;
    // Each state keeps one live record and the others are marked: 10 live records in 4 states
    // would give 6 marks. The question has to name this number before anything is marked.
    const std::size_t expected_marks = live_before - states.size();
    EXPECT_NE(read_text(s.root() / "ask.txt")
                  .find("Mark deleted " + std::to_string(expected_marks) + " duplicate records?"),
              std::string::npos)
        << read_text(s.root() / "ask.txt");

    // Undelete the whole file, then mark it all: every record follows.
    s.type("GDU<F10>Y<Enter>");
    EXPECT_EQ(s.run().exit_code, 3);
    // This covers the records that were deleted in the demo database from the start as well as the
    // duplicates marked above.
    for (bool d : read_records(s.data_dir() / "CUSTOMER.DBF").deleted) EXPECT_FALSE(d);
    s.type("GDM<F10>N" + s.snap("declined.txt") + "<Esc><Esc>GDM<F10>Y<Enter>" +
           s.snap("menu.txt"));
    EXPECT_EQ(s.run().exit_code, 3);
    // The run began with no record marked, so every mark found now was set by it. The range was
    // declined once on the way and then confirmed with Y.
    for (bool d : read_records(s.data_dir() / "CUSTOMER.DBF").deleted) EXPECT_TRUE(d);
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST_F(CopySession, BackupCopiesEveryFileOfTheDatabaseAndRestoreBringsThemBack) {
    // The test makes the folder itself: a backup goes into a folder that is there, and NOWHERE,
    // which is not, has to be refused.
    fs::create_directory(s.data_dir() / "BACKUP");
    s.write_file("OTHER.DBF", "not ours");  // another database's file stays where it is
    s.type(
        "<Enter>UBB"
        "NOWHERE<Enter>" +
        s.snap("missing.txt") + "<Enter>" +
        "B"
        "BACKUP<Enter>" +
        s.snap("ask.txt") + "Y" + s.snap("done.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_NE(read_text(s.root() / "missing.txt").find("C:NOWHERE is not there"), std::string::npos)
        << read_text(s.root() / "missing.txt");
    // The names are taken from the folder and not from a fixed list, so the count in the closing
    // notice is compared with what was really copied.
    std::vector<std::string> backed_up;
    for (const auto& e : fs::directory_iterator(s.data_dir() / "BACKUP"))
        backed_up.push_back(e.path().filename().string());
    std::sort(backed_up.begin(), backed_up.end());
    // These six must be among the copies, byte for byte: the data, memo and settings files and the
    // three indexes, whose names do not begin with the database's name.
    for (const char* file : {"CUSTOMER.DBF", "CUSTOMER.DBT", "CUSTOMER.DRF", "CUSTNAME.NDX",
                             "CUSTBAL.NDX", "CUSTDATE.NDX"}) {
        EXPECT_TRUE(std::find(backed_up.begin(), backed_up.end(), file) != backed_up.end()) << file;
        EXPECT_EQ(read_text(s.data_dir() / "BACKUP" / file), read_text(s.data_dir() / file))
            << file;
    }
    EXPECT_TRUE(std::find(backed_up.begin(), backed_up.end(), "OTHER.DBF") == backed_up.end());
    EXPECT_NE(read_text(s.root() / "done.txt")
                  .find(std::to_string(backed_up.size()) + " files copied to C:BACKUP"),
              std::string::npos)
        << read_text(s.root() / "done.txt");
    EXPECT_NE(read_text(s.root() / "menu.txt").find("M A I N   M E N U"), std::string::npos);

    // A changed memo file comes back from the backup; the database opens again.
    const std::string saved = read_text(s.data_dir() / "CUSTOMER.DBT");
    std::string changed = saved;
    // Both words have 10 letters, so the memo file keeps its size and only its contents differ
    // from the backup. The demo notes must contain the word: with npos as the position, replace
    // would throw.
    changed.replace(changed.find("purchasing"), 10, "PURCHASING");
    s.write_file("CUSTOMER.DBT", changed);
    s.type(
        "UBR"
        "BACKUP<Enter>Y<Enter>" +
        s.snap("reopened.txt") + "Q");
    // This second session works on the same data folder, so the backup made by the first is there
    // to restore from.
    r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_EQ(read_text(s.data_dir() / "CUSTOMER.DBT"), saved);
    EXPECT_NE(read_text(s.root() / "reopened.txt").find("Current Database  : C:CUSTOMER"),
              std::string::npos)
        << read_text(s.root() / "reopened.txt");
}

// The fields and the record count of a .DBF as python3-dbfread reads them.
std::string dbfread_design(const fs::path& path) {
    std::string out;
    // Python prints the list of fields, a blank, the number of records and a newline, so an empty
    // database ends in " 0\n". The path stands between single quotes inside a double-quoted shell
    // argument and must not contain either.
    if (run_shell("/usr/bin/python3 -c \"import dbfread; t = dbfread.DBF('" + path.string() +
                      "'); print([(f.name, f.type, f.length, f.decimal_count) for f in "
                      "t.fields], len(list(t)))\"",
                  &out) != 0)
        return "failed: " + out;
    return out;
}

TEST_F(CopySession, DuplicateDesignMakesAnEmptyDatabaseWithTheDefinitionFiles) {
    if (!dbfread_installed()) GTEST_SKIP() << "python3-dbfread is not installed";
    const fs::path data = s.data_dir();
    {
        // Each file has its own text, so a copy made under the wrong extension would show.
        std::ofstream(data / "CUSTOMER.RUL") << "rules";
        std::ofstream(data / "CUSTOMER.IF1") << "form one";
        std::ofstream(data / "CUSTOMER.LB2") << "labels";
    }
    // A name whose label file is a symlink: refused, the link's target never written.
    fs::create_symlink(s.root() / "outside.txt", data / "TAKEN.LB2");
    // TAKEN has no .DBF, so it is refused only because the source has a .LB2 and the name
    // TAKEN.LB2 is in use. DUP then goes through in the same session.
    s.type("<Enter>DD" + s.snap("asked.txt") + "TAKEN<Enter>" + s.snap("taken.txt") +
           "<Enter>DUP<Enter>" + s.snap("done.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_NE(read_text(s.root() / "asked.txt").find("D u p l i c a t e   D e s i g n"),
              std::string::npos)
        << read_text(s.root() / "asked.txt");
    EXPECT_NE(read_text(s.root() / "taken.txt").find("C:TAKEN.LB2 exists already"),
              std::string::npos)
        << read_text(s.root() / "taken.txt");
    EXPECT_FALSE(fs::exists(data / "TAKEN.DBF"));
    // fs::exists follows links, so this looks for the target itself. It was missing when the link
    // was made and has to be missing still.
    EXPECT_FALSE(fs::exists(s.root() / "outside.txt"));
    // The three are .RUL, .IF1 and .LB2. The .DRF and .DBT, checked below, are made too but are
    // not in this number.
    EXPECT_NE(read_text(s.root() / "done.txt").find("C:DUP created with 3 definition files"),
              std::string::npos)
        << read_text(s.root() / "done.txt");
    const std::string from = dbfread_design(data / "CUSTOMER.DBF");
    const std::string to = dbfread_design(data / "DUP.DBF");
    ASSERT_EQ(from.find("failed"), std::string::npos) << from;
    // Looks for the record count of an empty database at the end of the line; a failure text from
    // Python would not have it and stops the test here.
    ASSERT_NE(to.rfind(" 0\n"), std::string::npos) << to;
    // Everything before the last blank is the field list, so names, types, widths and decimals are
    // compared and the record counts are left out.
    EXPECT_EQ(to.substr(0, to.rfind(' ')), from.substr(0, from.rfind(' ')));
    // The source must have records, or the empty copy would prove nothing.
    EXPECT_NE(from.substr(from.rfind(' ')), " 0\n");
    EXPECT_EQ(read_text(data / "DUP.RUL"), "rules");
    EXPECT_EQ(read_text(data / "DUP.IF1"), "form one");
    EXPECT_EQ(read_text(data / "DUP.LB2"), "labels");
    EXPECT_TRUE(fs::exists(data / "DUP.DRF"));
    EXPECT_TRUE(fs::exists(data / "DUP.DBT"));
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Current Database  : C:CUSTOMER"),
              std::string::npos)
        << read_text(s.root() / "menu.txt");

    // Esc on the name screen goes back to the main menu with nothing written.
    s.type("<Enter>DD<Esc>" + s.snap("back.txt") + "Q");
    r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_NE(read_text(s.root() / "back.txt").find("Current Database  : C:CUSTOMER"),
              std::string::npos)
        << read_text(s.root() / "back.txt");
}

// What the oracle says of a summary: "groups N records M", or what differs.
std::string oracle(const Session& s, const std::string& summary, const std::string& args) {
    std::string out;
    // QB_SUMMARY_ORACLE is a string literal set by the build and joined to its neighbours by the
    // compiler. The script gets the source, the summary and then args: the group field, the summed
    // fields with commas and, when one is in use, the path of a search list.
    const int rc = run_shell("/usr/bin/python3 " QB_SUMMARY_ORACLE " " +
                                 (s.data_dir() / "CUSTOMER.DBF").string() + " " +
                                 (s.data_dir() / summary).string() + " " + args,
                             &out);
    return rc == 0 ? out : "failed: " + out;
}

// Turns "groups 12 records 480" into "12 groups from 480 records", the wording of the closing
// notice. It always writes the plural, so it fits only results with more than one group and more
// than one record. A line that does not parse gives zeros.
std::string figures_of(const std::string& oracle_line) {
    std::size_t groups = 0, records = 0;
    std::sscanf(oracle_line.c_str(), "groups %zu records %zu", &groups, &records);
    return std::to_string(groups) + " groups from " + std::to_string(records) + " records";
}

TEST_F(CopySession, SummarizeByStateGivesPythonsGroupsCountsAndSums) {
    if (!dbfread_installed()) GTEST_SKIP() << "python3-dbfread is not installed";
    // Marks records 1, 8, 15 and so on, to show that deleted records are left out. Record 2 is not
    // among them, so the bad number written to it next still reaches the sums.
    mark_every(s.data_dir() / "CUSTOMER.DBF", 7);
    {
        // Record 2's BALANCE as another program might have left it: not a number.
        std::fstream file(s.data_dir() / "CUSTOMER.DBF",
                          std::ios::in | std::ios::out | std::ios::binary);
        const Records records = read_records(s.data_dir() / "CUSTOMER.DBF");
        std::size_t at = 0;
        for (const auto& f : records.fields)
            if (f.name == "BALANCE") at = f.offset;
        unsigned char head[12] = {};
        file.read(reinterpret_cast<char*>(head), sizeof head);
        // Record 2 starts one record length after the header; 1 more skips its deleted mark, and
        // the field's offset leads to BALANCE. A file stream also needs a seek like this between
        // reading and writing.
        file.seekp((head[8] | head[9] << 8) + (head[10] | head[11] << 8) + 1 + at);
        // The x makes the value no number. The stream closes at the end of the block, so the
        // change is in the file before its contents are kept for comparison below.
        file << "   12x4.00";
    }
    // Listed before the link is made, which is why TAKEN.DRF has to be added to the expected names
    // at the end.
    const std::vector<std::string> before = names_in(s.data_dir());
    const std::string customer = read_text(s.data_dir() / "CUSTOMER.DBF");
    fs::create_symlink(s.root() / "outside.txt", s.data_dir() / "TAKEN.DRF");
    // A refused answer costs an extra Enter to dismiss its message, and the same entry is then
    // asked again. So each wrong answer is followed by "<Enter>" and the next try, and one session
    // covers all the refusals and the run itself.
    s.type("<Enter>US" + s.snap("choices.txt") +
           // The group field: a memo field and a name that is no field are refused.
           "NOTES<Enter>" + s.snap("memo.txt") + "<Enter>STATX<Enter>" + s.snap("nofield.txt") +
           "<Enter>STATE<Enter>" +
           // The fields to sum: the default, every N field.
           "<Enter>" +
           // The new name: the rule, a database that exists, a symlinked settings file.
           "BAD-NAME<Enter>" + s.snap("badname.txt") + "<Enter>CUSTOMER<Enter>" +
           s.snap("exists.txt") + "<Enter>TAKEN<Enter>" + s.snap("taken.txt") +
           "<Enter>BYSTATE<Enter>" + s.snap("preview.txt") +
           // Every record, deleted ones too, comes to the summary, which leaves those out.
           "<Enter>A<F10>" + s.snap("done.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    // Each row names a snap and a text it has to contain. BALANCE is number 4 in the preview
    // because the group field, the count and the sum of CUSTNO come before it; its sum is 16 wide
    // with 2 decimals.
    const struct {
        const char* snap;
        const char* says;
    } screens[] = {
        {"choices.txt", "S u m m a r i z e   D a t a b a s e"},
        {"choices.txt", "STATE      C"},
        {"choices.txt", "BALANCE    N"},
        {"memo.txt", "NOTES is a memo field: a summary groups by a C, N, D or L field"},
        {"nofield.txt", "There is no field STATX"},
        {"badname.txt", "A database name is 1 to 8 letters, digits or $"},
        {"exists.txt", "C:CUSTOMER.DBF exists already"},
        {"taken.txt", "C:TAKEN.DRF exists already"},
        {"preview.txt", "C:BYSTATE will hold one record for each value of STATE"},
        {"preview.txt", "     4  BALANCE     N        16         2"},
        {"menu.txt", "Current Database  : C:CUSTOMER"},
    };
    for (const auto& c : screens)
        EXPECT_NE(read_text(s.root() / c.snap).find(c.says), std::string::npos)
            << c.snap << "\n"
            << read_text(s.root() / c.snap);
    // The fields are named here as the default answer must have chosen them: CUSTNO and BALANCE,
    // all the N fields of the demo database.
    const std::string figures = oracle(s, "BYSTATE.DBF", "STATE CUSTNO,BALANCE");
    // This has to be fatal: figures_of would turn a failure text into zeros, and the next check
    // would then report the wrong trouble.
    ASSERT_EQ(figures.find("groups "), 0u) << figures;
    EXPECT_NE(read_text(s.root() / "done.txt").find(figures_of(figures) + " written to C:BYSTATE"),
              std::string::npos)
        << figures << read_text(s.root() / "done.txt");
    // The one value is the BALANCE of record 2. Its record still counts in its group; only the sum
    // goes without it.
    EXPECT_NE(read_text(s.root() / "done.txt").find("Left out of the sums as not numbers: 1 value"),
              std::string::npos);
    // Nothing else was written: the source as it was, the link's target never made.
    std::vector<std::string> after = before;
    // BYSTATE gets no .DBT, as a summary has no memo field. Comparing the whole folder also shows
    // that no file under a temporary name was left behind.
    after.insert(after.end(), {"BYSTATE.DBF", "BYSTATE.DRF", "TAKEN.DRF"});
    std::sort(after.begin(), after.end());
    EXPECT_EQ(names_in(s.data_dir()), after);
    EXPECT_EQ(read_text(s.data_dir() / "CUSTOMER.DBF"), customer);
    EXPECT_FALSE(fs::exists(s.root() / "outside.txt"));
}

TEST_F(CopySession, ASearchListInUseIsWhatIsSummarized) {
    if (!dbfread_installed()) GTEST_SKIP() << "python3-dbfread is not installed";
    // The first keys search for balances over 1000 and put the resulting list in use. The summary
    // then groups by ACTIVE, and LASTNAME is tried as a field to sum before BALANCE is accepted.
    s.type("<Enter>SOEbalance > 1000<F10><F10><Enter>" + s.snap("listed.txt") +
           "USACTIVE<Enter>LASTNAME<Enter>" + s.snap("notnumeric.txt") +
           "<Enter>BALANCE<Enter>RICH<Enter><Enter><F10>" + s.snap("done.txt") + "<Enter>Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    // Fatal, because without the list in use the rest would be testing a summary of the whole
    // file.
    ASSERT_NE(read_text(s.root() / "listed.txt").find("Primary Index : Search List"),
              std::string::npos)
        << read_text(s.root() / "listed.txt");
    EXPECT_NE(read_text(s.root() / "notnumeric.txt").find("LASTNAME is not a numeric field"),
              std::string::npos);
    // The list's own file goes to the oracle as a third argument, so Python works out the groups
    // from the same records the session walked.
    const std::string figures =
        oracle(s, "RICH.DBF", "ACTIVE BALANCE " + (s.data_dir() / "CUSTOMER.SLT").string());
    ASSERT_EQ(figures.find("groups "), 0u) << figures;
    EXPECT_NE(read_text(s.root() / "done.txt").find(figures_of(figures) + " written to C:RICH"),
              std::string::npos)
        << figures << read_text(s.root() / "done.txt");
    // Fewer records than the file has live ones: the list, not the file.
    const std::string whole = figures_of(oracle(s, "RICH.DBF", "ACTIVE BALANCE"));
    EXPECT_NE(whole, figures_of(figures));
}

TEST_F(CopySession, EscAndTheMainMenuKeyLeaveEverySummarizeScreen) {
    const std::vector<std::string> before = names_in(s.data_dir());
    // Each string is the one before plus the answers to one more screen, so to_name, for example,
    // is "US", "STATE<Enter>" and "<Enter>", and stops at the question for the new name.
    const std::string to_group = "US", to_sums = to_group + "STATE<Enter>",
                      to_name = to_sums + "<Enter>", to_preview = to_name + "BYSTATE<Enter>",
                      to_range = to_preview + "<Enter>";
    s.type("<Enter>");
    // Numbers the snaps out1.txt, out2.txt and so on. Five screens with two keys each would give
    // 10, but the range screen is left only with Esc, so there are 9. All of it is one session,
    // and each round needs the one before to have ended at the main menu.
    int n = 0;
    for (const std::string& keys : {to_group, to_sums, to_name, to_preview, to_range})
        for (const char* leave : {"<Esc>", "<A-F10>"})
            if (keys != to_range || std::string(leave) == "<Esc>")
                s.type(keys + leave + s.snap("out" + std::to_string(++n) + ".txt"));
    // Right moves the choice from Yes to No, so this leaves the preview by its answer and not by a
    // key that leaves the screen.
    s.type(to_preview + "<Right><Enter>" + s.snap("declined.txt"));
    // Esc between records, then Y: nothing is kept.
    s.type(to_range + "<F10><Ahead><Esc>Y" + s.snap("stopped.txt") + "<Enter>" +
           s.snap("after.txt") + "Q");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    // Guards the checks below, which read one file for each count: a change to the loop above that
    // dropped a case would otherwise pass unnoticed.
    ASSERT_EQ(n, 9);
    std::vector<std::string> menus = {"declined.txt", "after.txt"};
    for (int i = 1; i <= n; ++i) menus.push_back("out" + std::to_string(i) + ".txt");
    for (const std::string& name : menus)
        EXPECT_NE(read_text(s.root() / name).find("M A I N   M E N U"), std::string::npos)
            << name << "\n"
            << read_text(s.root() / name);
    EXPECT_NE(read_text(s.root() / "stopped.txt").find("Summarize stopped: no database was made"),
              std::string::npos)
        << read_text(s.root() / "stopped.txt");
    // Ten ways out and one stopped run later the folder holds the same names, so neither BYSTATE
    // nor a temporary file was left.
    EXPECT_EQ(names_in(s.data_dir()), before);
}

}  // namespace
}  // namespace qb::copy

// QXIMPORT and QXEXPORT in whole sessions through the launcher, from an empty data folder; the
// files they write are read back by Python's csv and sqlite3 modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_database.h"
#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/index_checker.h"
#include "tests/session_helper.h"

namespace qb::transfer {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::run_shell;
using qb::testing::Session;
using qb::testing::SessionResult;

// Without QB_SOURCE_DIR the scripts are looked for below the working directory, so the test must
// then be started from the top of the source tree.
std::string source_dir() {
    const char* dir = std::getenv("QB_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

// Gives only the start of a shell command; callers add a space and the script's arguments.
std::string python(const std::string& script) {
    return "python3 " + source_dir() + "/transfer/tests/" + script;
}

// directory_iterator gives entries in no fixed order, so the names are sorted before they are
// compared with a literal list. Every entry is taken, so a temporary file left behind shows up as
// well.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Imports ROWS.CSV into the new database PEOPLE from the "No Database Files!" notice.
std::string import_keys(const Session& s) {
    // The format letter C stands in a literal of its own so that it does not read as part of the
    // file name. The keys need ROWS.CSV in the data folder and no database yet, because <F3> is
    // pressed at the notice. Y accepts the preview, and the last <Enter> leaves the result
    // message, so the script ends at the main menu with PEOPLE as the current database. On the way
    // it writes preview.txt, imported.txt and menu.txt.
    return "<F3>C"
           "ROWS.CSV<Enter>"
           "<Enter><Enter>" /* comma, UTF-8 */
           "<Enter>"        /* new */
           "PEOPLE<Enter>" +
           s.snap("preview.txt") + "Y" + s.snap("imported.txt") + "<Enter>" + s.snap("menu.txt");
}

// The rows travel from a generated CSV file into a new database and out again as CSV and as
// SQLite. Python's own readers then compare the two exports with the source, so a mistake shared
// by this program's reader and writer cannot hide itself.
TEST(TransferSession, ThousandRowsFromPythonsCsvInAndOutAgainEqual) {
    Session s;
    std::string out;
    ASSERT_EQ(
        run_shell(python("make_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " 1000",
                  &out),
        0)
        << out;
    s.type(import_keys(s));
    // Export: CSV with the defaults, then SQLite, then back to the main menu and out.
    s.type("<F1>" + s.snap("format.txt") + "<F10>");
    // After the format letter the screen stands at the name field, so the first <Enter> accepts
    // the offered name and the next two accept the choices. The <Enter> after the snapshot leads
    // back to the format menu, where the next line's S is read.
    s.type("TEC" + s.snap("export.txt") + "<Enter><Enter><Enter>" + s.snap("csv_done.txt") +
           "<Enter>");
    // The SQLite export has one choice fewer than CSV, hence two <Enter> keys here. <Esc> leaves
    // the format menu for the main menu, and Q ends the session; without it the script would stop
    // with the program still running.
    s.type("S<Enter><Enter>" + s.snap("db_done.txt") + "<Enter><Esc>" + s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    const std::string preview = read_text(s.root() / "preview.txt");
    EXPECT_NE(preview.find("(1000 records)"), std::string::npos) << preview;
    // The CSV file carries no types, so the memo, number and date fields seen here were worked out
    // from the values.
    EXPECT_NE(preview.find("NOTE       M"), std::string::npos) << preview;
    EXPECT_NE(preview.find("AMOUNT     N"), std::string::npos) << preview;
    EXPECT_NE(preview.find("BORN       D        8"), std::string::npos) << preview;
    EXPECT_NE(read_text(s.root() / "imported.txt").find("1000 records imported"),
              std::string::npos);
    const std::string menu = read_text(s.root() / "menu.txt");
    EXPECT_NE(menu.find("Current Database  : C:PEOPLE"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Records On File   : 1000"), std::string::npos) << menu;
    EXPECT_NE(read_text(s.root() / "export.txt").find("Code page : 437 (01h)"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "format.txt").find("Code page : 437 (01h)"), std::string::npos)
        << read_text(s.root() / "format.txt");
    // No name was typed, so the file is named after the current database.
    EXPECT_NE(read_text(s.root() / "csv_done.txt").find("1000 records exported to C:PEOPLE.CSV"),
              std::string::npos)
        << read_text(s.root() / "csv_done.txt");
    EXPECT_NE(read_text(s.root() / "db_done.txt").find("1000 records exported to C:PEOPLE.DB"),
              std::string::npos);
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
    out.clear();
    // The script gets the source, both exports and the table name; the table is called PEOPLE like
    // the database.
    EXPECT_EQ(run_shell(python("compare_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() +
                            " " + (s.data_dir() / "PEOPLE.CSV").string() + " " +
                            (s.data_dir() / "PEOPLE.DB").string() + " PEOPLE",
                        &out),
              0)
        << out;
    EXPECT_NE(out.find("equal: 1000 rows"), std::string::npos) << out;
}

// Each case runs in a fresh session, so nothing one case leaves in its folder can affect the next.
// A case without a file name tests the name field alone and writes no source.
TEST(TransferSession, BadSourcesAndNamesGiveAClearWordAndMakeNoDatabase) {
    struct Case {
        std::string file, bytes, keys, message;
    };
    // The CSV cases need two more <Enter> keys for the separator and code page before the contents
    // are looked at, while a bad name or a file that is not SQLite is reported after the first.
    // The binary text gives its length of 12 because it would otherwise end at its first NUL.
    // LONGFILENAME has twelve characters before the dot, where DOS allows eight.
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
        // The first <Enter> dismisses the message, and the last <Esc> leaves the notice and ends
        // the program. The snapshot before it shows that the session is still without a database.
        s.type("<F3>" + c.keys + s.snap("problem.txt") + "<Enter><Esc><Esc>" + s.snap("out.txt") +
               "<Esc>");
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 0) << c.keys << r.error_text;
        const std::string problem = read_text(s.root() / "problem.txt");
        EXPECT_NE(problem.find(c.message), std::string::npos) << c.keys << "\n" << problem;
        // Esc goes back to the menu, Esc again to QXMAIN's notice, which Esc leaves.
        EXPECT_NE(read_text(s.root() / "out.txt").find("No Database Files!"), std::string::npos)
            << read_text(s.root() / "out.txt");
        EXPECT_TRUE(r.shows("End of QUILLBASE"));
        // Only the source may be in the folder afterwards. For the cases without one the folder
        // must be empty, so a database begun and then given up would be noticed.
        std::vector<std::string> expected;
        if (!c.file.empty()) expected.push_back(c.file);
        EXPECT_EQ(names_in(s.data_dir()), expected) << c.keys;
    }
}

TEST(TransferSession, TheMainMenuKeyLeavesEachScreen) {
    Session s;
    std::string out;
    // Twenty rows are enough, since this test is about leaving screens and not about long runs.
    ASSERT_EQ(run_shell(python("make_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " 20",
                        &out),
              0);
    s.type(import_keys(s));
    // From the export's name field, from the import's choice row and from the preview.
    s.type("TEC<A-F10>" + s.snap("m1.txt") +
           "TIC"
           "ROWS.CSV<Enter><A-F10>" +
           s.snap("m2.txt") +
           "TIC"
           "ROWS.CSV<Enter><Enter><Enter><Right><Enter><A-F10>" +
           s.snap("m3.txt") + "Q");
    // Each <A-F10> must land on the main menu, because the next keys, TIC or Q, are typed as
    // main-menu choices. A screen that ignored the key would send everything after it astray. In
    // the third round <Right> picks the current database instead of a new one, so the key is
    // pressed at a preview of an append.
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    for (const char* name : {"m1.txt", "m2.txt", "m3.txt"}) {
        const std::string screen = read_text(s.root() / name);
        EXPECT_NE(screen.find("M A I N   M E N U"), std::string::npos) << name << "\n" << screen;
    }
    // Still 20, not 40: leaving the preview with the main-menu key added no records.
    EXPECT_NE(read_text(s.root() / "m3.txt").find("Records On File   : 20"), std::string::npos);
}

TEST(TransferSession, EscBetweenRecordsStopsTheExportAndLeavesNoFile) {
    Session s;
    std::string out;
    // The progress line is drawn every few hundred records and reads a waiting key then, so the
    // source needs several hundred rows for Esc to be noticed during the export.
    ASSERT_EQ(
        run_shell(python("make_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " 600",
                  &out),
        0);
    s.type(import_keys(s));
    int n = 0;
    // The first two formats take the offered name. The DBF export gets COPY.DBF typed in, since
    // PEOPLE.DBF is the current database's own file.
    for (const char* format :
         {"C<Enter><Enter><Enter>", "S<Enter><Enter>", "DCOPY.DBF<Enter><Enter>"})
        s.type(std::string("TE") + format + "<Ahead><Esc>Y" +
               s.snap("stopped" + std::to_string(++n) + ".txt") + "<Enter><Esc>");
    s.type("Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    for (const char* stop :
         {"stopped1.txt:C:PEOPLE.CSV", "stopped2.txt:C:PEOPLE.DB", "stopped3.txt:C:COPY.DBF"}) {
        // Each entry is a snapshot name of 12 characters, a colon, and the DOS name from position
        // 13 on. It is split by position because the DOS name has a colon of its own after the
        // drive letter: "stopped1.txt:C:PEOPLE.CSV" gives "stopped1.txt" and "C:PEOPLE.CSV".
        const std::string_view what(stop);
        const std::string screen = read_text(s.root() / std::string(what.substr(0, 12)));
        EXPECT_NE(
            screen.find("Export stopped: " + std::string(what.substr(13)) + " was not written"),
            std::string::npos)
            << screen;
    }
    // The list is exact, so neither an unfinished PEOPLE.CSV, PEOPLE.DB or COPY.DBF nor a
    // temporary file may remain. Snapshots do not appear in it because they are written to the
    // session's root, not its data folder.
    EXPECT_EQ(names_in(s.data_dir()),
              (std::vector<std::string>{"PEOPLE.DBF", "PEOPLE.DBT", "PEOPLE.DRF", "ROWS.CSV"}));
}

// The export's folder is a 16 KiB tmpfs in a mount namespace of its own.
TEST(TransferSession, ADiskThatFillsUpDuringAnExportKeepsNoFile) {
    std::string out;
    // Tried with a command that does nothing, because many systems and containers do not let an
    // ordinary user make namespaces. The test is then skipped rather than failed.
    if (run_shell("unshare -rm true", &out) != 0)
        GTEST_SKIP() << "no mount namespace here (unshare -rm fails), so no small disk to fill";
    Session s;
    ASSERT_EQ(
        run_shell(python("make_rows.py") + " " + (s.data_dir() / "ROWS.CSV").string() + " 300",
                  &out),
        0);
    // The directory must exist before the session starts, since the wrapper mounts the small disk
    // on it.
    fs::create_directory(s.data_dir() / "OUT");
    const std::string out_dir = (s.data_dir() / "OUT").string();
    const std::string listing = (s.root() / "listing.txt").string();
    // The shell mounts the disk and then runs the program, whose command line follows as "$@"; the
    // final "sh" only fills $0, which "$@" leaves out. The listing has to be made inside the same
    // shell, because the mount is invisible outside the namespace and vanishes with it. It is
    // written to the session's root, which is not on the full disk.
    s.wrap({"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
            "mount -t tmpfs -o size=16k tmpfs " + out_dir + " && \"$@\"; ls -A " + out_dir + " > " +
                listing,
            "sh"});
    // The import goes to the ordinary data folder, so only the exports meet the small disk.
    s.type(import_keys(s));
    // The first character is both the format letter typed and part of the snapshot's name:
    // "COUT\\PEOPLE.CSV" writes full_C.txt. The closing <Enter><Esc> leaves the message and the
    // format menu, so each round starts from the main menu.
    for (const char* keys : {"COUT\\PEOPLE.CSV<Enter><Enter><Enter>",
                             "SOUT\\PEOPLE.DB<Enter><Enter>", "DOUT\\PEOPLE.DBF<Enter><Enter>"})
        s.type(std::string("TE") + keys + s.snap(std::string("full_") + keys[0] + ".txt") +
               "<Enter><Esc>");
    s.type("Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.output_text;
    for (const char* format : {"C", "S", "D"}) {
        const std::string screen = read_text(s.root() / (std::string("full_") + format + ".txt"));
        // The text stops at the dot so that it matches all three extensions.
        EXPECT_NE(screen.find("The disk is full: C:OUT\\PEOPLE."), std::string::npos) << screen;
    }
    EXPECT_EQ(read_text(listing), "");  // neither the file nor a temporary one is left
}

TEST(TransferSession, IntoTheCurrentDatabaseWithItsIndexesAndThePreviewOfWhatDoesNotFit) {
    Session s;
    // An empty string means success; otherwise the text tells what went wrong, and the assertion
    // prints it.
    ASSERT_EQ(demo::write_demo_database(read_text(QB_DEMO_CSV_PATH), s.data_dir().string()), "");
    // The first row fits throughout. The second has a last name too long for its field and a
    // balance that is no number, so both preview counts must name row 2. The third brings an
    // accent in UTF-8 and a negative balance. The headings differ from the field names in case but
    // must still find them, while no field matches "shoe size".
    s.write_file("NEW.CSV",
                 "lastname,FirstName,balance,since,notes,shoe size\r\n"
                 "Aardvark,Anna,12.5,2020-02-29,\"a memo\r\nof two lines\",42\r\n"
                 "An extraordinarily long family name that goes on,Bo,abc,,,41\r\n"
                 "Zygote,Z\xC3\xA9,-3,1999-12-31,,40\r\n");
    // <Right> moves the choice from a new database to the current one. The preview takes more than
    // one page, so <PgDn> comes before Y to bring the remaining fields into the second snapshot.
    s.type(
        "<Enter>TIC"
        "NEW.CSV<Enter><Enter><Enter><Right><Enter>" +
        s.snap("preview.txt") + "<PgDn>" + s.snap("preview2.txt") + "Y" + "<Enter>" +
        s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    const std::string preview = read_text(s.root() / "preview.txt");
    EXPECT_NE(preview.find("Into : C:CUSTOMER"), std::string::npos) << preview;
    EXPECT_NE(preview.find("1 cut (row 2)"), std::string::npos) << preview;
    const std::string preview2 = read_text(s.root() / "preview2.txt");
    EXPECT_NE(preview2.find("1 not a number (row 2)"), std::string::npos) << preview2;
    EXPECT_NE(preview.find("no such column: left blank"), std::string::npos) << preview;
    EXPECT_NE(preview.find("Columns no field takes: shoe size"), std::string::npos) << preview;
    EXPECT_NE(preview.find("|Z\xC3\xA9 "), std::string::npos) << preview;
    const std::string menu = read_text(s.root() / "menu.txt");
    // The demo database's 300 records and the three new ones, including row 2: values that do not
    // fit do not keep a record out.
    EXPECT_NE(menu.find("Records On File   : 303"), std::string::npos) << menu;
    // Every index holds every record, in order.
    for (const char* index : {"CUSTNAME.NDX", "CUSTBAL.NDX", "CUSTDATE.NDX"}) {
        // The file is opened after the session has ended, so the check sees what reached the disk
        // and not what the program held in memory.
        std::unique_ptr<engine::File> file;
        ASSERT_TRUE(
            engine::open_posix_file((s.data_dir() / index).string(), false, false, &file).ok());
        engine::IndexCheckInput input;
        input.record_count = 303;
        engine::IndexCheckReport report;
        ASSERT_TRUE(engine::check_index(*file, input, &report).ok());
        EXPECT_TRUE(report.ok()) << index << ": "
                                 << (report.problems.empty() ? "" : report.problems[0]);
        // Tested apart from report.ok() so that the number of entries is also held to one for each
        // record.
        EXPECT_EQ(report.entries, 303u) << index;
    }
    std::unique_ptr<engine::File> file;
    ASSERT_TRUE(
        engine::open_posix_file((s.data_dir() / "CUSTOMER.DBF").string(), false, false, &file)
            .ok());
    std::unique_ptr<engine::DbfFile> dbf;
    ASSERT_TRUE(engine::DbfFile::open(std::move(file), false, &dbf).ok());
    // The buffer has the length of the image without the flag byte, which read_record gives
    // separately through deleted.
    std::string image(dbf->image_length(), ' ');
    bool deleted = false;
    // Records count from 1 and new ones go to the end, so 303 is the third CSV row, Zygote.
    ASSERT_TRUE(
        dbf->read_record(303,
                         MutableBytes(reinterpret_cast<std::uint8_t*>(image.data()), image.size()),
                         &deleted)
            .ok());
    EXPECT_NE(image.find("Zygote"), std::string::npos);
    EXPECT_NE(image.find("Z\x82"), std::string::npos);  // the accent in code page 437
    // The date went in as 1999-12-31 and is stored as eight digits without the dashes.
    EXPECT_NE(image.find("19991231"), std::string::npos);
}

// Another data file: a wider LASTNAME (one value too long), BALANCE as text (one not a number),
// a memo, a field CUSTOMER lacks, and a deleted record.
void write_other_database(const fs::path& folder) {
    // The widths add up to 67 bytes, and every image built below must have exactly that length.
    // The memo field takes 10 of them for its reference, whatever the length of the text.
    std::vector<engine::DbfField> fields = {
        {"LASTNAME", 'C', 40}, {"BALANCE", 'C', 12}, {"NOTES", 'M', 10}, {"EXTRA", 'C', 5}};
    std::unique_ptr<engine::File> file, memo_file;
    ASSERT_TRUE(engine::open_posix_file((folder / "OTHER.DBF").string(), true, true, &file).ok());
    ASSERT_TRUE(
        engine::open_posix_file((folder / "OTHER.DBT").string(), true, true, &memo_file).ok());
    std::unique_ptr<engine::DbfFile> dbf;
    std::unique_ptr<engine::DbtFile> dbt;
    ASSERT_TRUE(engine::DbfFile::create(std::move(file), fields, &dbf).ok());
    ASSERT_TRUE(engine::DbtFile::create(std::move(memo_file), &dbt).ok());
    struct Row {
        std::string lastname, balance, memo;
        bool deleted;
    };
    const std::string long_memo(6000, 'w');  // longer than the memo buffer: cut
    // The second row carries all the misfits, so each count in the preview must name row 2. The
    // third is marked deleted and must not be counted or appended.
    for (const Row& row :
         {Row{"Appended", "12.34", "first memo", false},
          Row{std::string(40, 'L'), "lots", long_memo, false}, Row{"Gone", "1", "", true}}) {
        // A row without a memo keeps this blank reference; otherwise write() replaces it with the
        // one naming the stored text.
        std::string reference(10, ' ');
        if (!row.memo.empty()) {
            ASSERT_TRUE(dbt->write(Bytes(reinterpret_cast<const std::uint8_t*>(row.memo.data()),
                                         row.memo.size()),
                                   &reference)
                            .ok());
        }
        std::string image = row.lastname;
        // Records have no separators, so each value is padded to its full width. A shorter one
        // would shift the fields after it.
        image.resize(40, ' ');
        std::string balance = row.balance;
        balance.resize(12, ' ');
        image += balance + reference + "xxxxx";
        std::uint32_t rec = 0;
        ASSERT_TRUE(
            dbf->append_record(
                   Bytes(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()), &rec)
                .ok());
        // The mark is set by record number, which is known only once append_record has filled in
        // rec.
        if (row.deleted) {
            ASSERT_TRUE(dbf->set_deleted(rec, true).ok());
        }
    }
    // Both files are synced before the function returns, because the session reads them from
    // another program.
    ASSERT_TRUE(dbf->sync().ok());
    ASSERT_TRUE(dbt->sync().ok());
}

TEST(TransferSession, AppendDatabasesAddsTheRecordsOfAnotherByFieldName) {
    Session s;
    ASSERT_EQ(demo::write_demo_database(read_text(QB_DEMO_CSV_PATH), s.data_dir().string()), "");
    write_other_database(s.data_dir());
    // CUSTOMER is typed first to show that the current database is refused as its own source.
    // <Enter> then returns to the name field, where OTHER is accepted. The second UA followed by
    // <Esc> checks that giving up at the name field leads back to the main menu.
    s.type("<Enter>UA" + s.snap("append.txt") + "CUSTOMER<Enter>" + s.snap("itself.txt") +
           "<Enter>OTHER<Enter>" + s.snap("preview.txt") + "<PgDn>" + s.snap("preview2.txt") +
           "Y<Enter>" + s.snap("menu.txt") + "UA<Esc>" + s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    EXPECT_NE(read_text(s.root() / "append.txt").find("A p p e n d   D a t a b a s e s"),
              std::string::npos);
    EXPECT_NE(read_text(s.root() / "itself.txt").find("That is the current database itself"),
              std::string::npos);
    const std::string preview = read_text(s.root() / "preview.txt");
    // OTHER.DBF holds three records, but the deleted one is left out.
    EXPECT_NE(preview.find("(2 records)"), std::string::npos) << preview;
    // The 40 characters of the second row's LASTNAME meet a field of 15. "Appended" fits, so the
    // count is 1.
    EXPECT_NE(preview.find("LASTNAME   C       15      LASTNAME      1 cut (row 2)"),
              std::string::npos)
        << preview;
    EXPECT_NE(preview.find("Columns no field takes: EXTRA"), std::string::npos) << preview;
    const std::string preview2 = read_text(s.root() / "preview2.txt");
    EXPECT_NE(preview2.find("1 not a number (row 2)"), std::string::npos) << preview2;
    // The memo of 6000 characters is the one cut; "first memo" goes in whole.
    EXPECT_NE(preview2.find("NOTES      M       10      NOTES         1 cut (row 2)"),
              std::string::npos)
        << preview2;
    // The demo database's 300 records and the two that are not deleted.
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Records On File   : 302"), std::string::npos)
        << read_text(s.root() / "menu.txt");
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

TEST(TransferSession, PostDatabaseSaysItIsMissingAndEnterOrTheMainMenuKeyLeavesIt) {
    Session s;
    ASSERT_EQ(demo::write_demo_database(read_text(QB_DEMO_CSV_PATH), s.data_dir().string()), "");
    // The screen is opened twice because each key that leaves it needs a visit of its own. The
    // second JP works only if <Enter> really returned to the main menu.
    s.type("<Enter>JP" + s.snap("post.txt") + "<Enter>" + s.snap("enter.txt") + "JP<A-F10>" +
           s.snap("key.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text;
    const std::string post = read_text(s.root() / "post.txt");
    EXPECT_NE(post.find("Posting transactions is not available"), std::string::npos) << post;
    // Both ways out must end on the same screen.
    for (const char* name : {"enter.txt", "key.txt"}) {
        const std::string screen = read_text(s.root() / name);
        EXPECT_NE(screen.find("M A I N   M E N U"), std::string::npos) << name << "\n" << screen;
    }
}

}  // namespace
}  // namespace qb::transfer

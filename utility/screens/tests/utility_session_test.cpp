// QXCREATE, QXINDEX and QXCOPY's Pack in whole sessions through the launcher, from an empty data
// folder: the files they write are read by our engine and checker and by python3-dbfread.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/dbf_file.h"
#include "tests/session_helper.h"
#include "utility/database_files.h"
#include "utility/index_keys.h"

namespace qb::utility {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::run_shell;
using qb::testing::Session;
using qb::testing::SessionResult;

// Runs the command-line tool on the session's data folder and hands back what it printed. The exit
// status is not looked at, so callers search the text for a word such as "sound" or "Created", and
// a failed command shows up as that word missing.
std::string tool(const Session& s, const std::string& words) {
    std::string out;
    run_shell(std::string(QB_TOOL_PATH) + " --dir " + s.data_dir().string() + " " + words, &out);
    return out;
}

// A field typed into the field table: A, name, type, width, decimals as each type asks.
std::string add_field(const std::string& name, char type, int width = 0, int decimals = -1) {
    // D, L and M fields are asked neither width nor decimals, so their calls keep the defaults 0
    // and -1, which are never typed. C adds a width, N a width and then decimals. The answers must
    // match the questions one for one: a surplus one would be taken by the next question and shift
    // the rest of the script.
    std::string keys = "A" + name + "<Enter><C-BS>" + std::string(1, type) + "<Enter>";
    if (type == 'C' || type == 'N') keys += std::to_string(width) + "<Enter>";
    if (type == 'N') keys += "<C-BS>" + std::to_string(decimals) + "<Enter>";
    return keys;
}

// Both type() calls lay out the script before run() plays it, and the screens are read from their
// snap() files afterwards. The index part names no database: it relies on ALLTYPES having become
// the current one when it was created.
TEST(UtilitySession, CreateEveryFieldTypeFromNothingThenIndexIt) {
    Session s;
    s.type("<F5>" + s.snap("create.txt") + "ALLTYPES<Enter>" + add_field("NAME", 'C', 20) +
           add_field("AMOUNT", 'N', 10, 2) + add_field("BORN", 'D') + add_field("PAID", 'L') +
           add_field("NOTES", 'M') + s.snap("table.txt") + "<F10>" + s.snap("menu.txt"));
    s.type("I" + s.snap("index_menu.txt") + "CBYNAME<Enter>UPPER(NAME)<Enter>N" +
           s.snap("indexed.txt") + "<Enter>" + s.snap("menu2.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "create.txt").find("C r e a t e   D a t a b a s e"),
              std::string::npos);
    const std::string table = read_text(s.root() / "table.txt");
    // 49 is the sum of the field widths, 20 + 10 + 8 + 1 + 10; the deleted flag that starts each
    // record is not counted in it.
    EXPECT_NE(table.find("Fields : 5   Record length : 49"), std::string::npos) << table;
    EXPECT_NE(table.find("     2  AMOUNT      N        10         2"), std::string::npos) << table;
    const std::string menu = read_text(s.root() / "menu.txt");
    EXPECT_NE(menu.find("Current Database  : C:ALLTYPES"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Records On File   : 0"), std::string::npos) << menu;
    EXPECT_NE(read_text(s.root() / "indexed.txt").find("Index BYNAME on UPPER(NAME): 0 records"),
              std::string::npos)
        << read_text(s.root() / "indexed.txt");
    EXPECT_NE(read_text(s.root() / "menu2.txt").find("Primary Index : UPPER(NAME)"),
              std::string::npos)
        << read_text(s.root() / "menu2.txt");
    std::string out;
    EXPECT_EQ(
        run_shell("/usr/bin/python3 -c \"import dbfread; t = dbfread.DBF('" +
                      (s.data_dir() / "ALLTYPES.DBF").string() +
                      "'); print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields], "
                      "len(list(t)))\"",
                  &out),
        0)
        << out;
    // The widths 8, 1 and 10 of BORN, PAID and NOTES were never typed, so this also checks the
    // fixed widths the program gives to D, L and M fields.
    EXPECT_NE(out.find("[('NAME', 'C', 20, 0), ('AMOUNT', 'N', 10, 2), ('BORN', 'D', 8, 0), "
                       "('PAID', 'L', 1, 0), ('NOTES', 'M', 10, 0)] 0"),
              std::string::npos)
        << out;
    // The M field alone calls for a memo file, even with no record in the database.
    EXPECT_TRUE(fs::exists(s.data_dir() / "ALLTYPES.DBT"));
    EXPECT_NE(tool(s, "index check ALLTYPES BYNAME").find("sound"), std::string::npos);
}

// CUST with ten records: names of 2 to 20 characters, memos on most, every other one deleted,
// and an index on NAME.
void make_customers(const Session& s) {
    ASSERT_NE(tool(s, "create cust \"NAME,C,20;CODE,C,4;NOTES,M\"").find("Created"),
              std::string::npos);
    std::string out;
    // With i from 0 to 9, record i + 1 gets a name of 2 + 2i letters and is deleted when i is odd:
    // records 2, 4, 6, 8 and 10. CODE is 12 except for i = 0, 3, 6 and 9, where x0, x3, x6 and x9
    // are no numbers. The memo is a short text repeated i * 40 times, so record 1 has an empty
    // one. The line breaks inside the script are needed, since Python does not accept a for
    // statement after a semicolon.
    ASSERT_EQ(
        run_shell(
            "/usr/bin/python3 -c \"import dbf; t = dbf.Table('" +
                (s.data_dir() / "CUST.DBF").string() +
                "'); t.open(dbf.READ_WRITE)\n"
                "for i in range(10): t.append(('N' * (2 + 2 * i), '12' if i % 3 else 'x%d' % i, "
                "('memo %d ' % i) * (i * 40)))\n"
                "for i, r in enumerate(t):\n"
                "    if i % 2: dbf.delete(r)\n"
                "t.close()\"",
            &out),
        0)
        << out;
    // Made last so that it takes in all ten records; the deleted ones are indexed as well.
    ASSERT_NE(tool(s, "index create cust byname NAME").find("10 records"), std::string::npos);
}

// Gives the five live rows as one line of text. A missing memo file makes dbfread raise an error
// instead of yielding empty memos, so a lost CUST.DBT cannot pass for a match; an empty memo
// prints as '' even when it is read as None.
std::string python_rows(const Session& s) {
    std::string out;
    run_shell(
        "/usr/bin/python3 -c \"import dbfread; print([(r['NAME'], r['CODE'], r['NOTES'] or '') for "
        "r in "
        "dbfread.DBF('" +
            (s.data_dir() / "CUST.DBF").string() + "', ignore_missing_memofile=False)])\"",
        &out);
    return out;
}

TEST(UtilitySession, ReconfigureShowsWhatIsCutAndCutsExactlyThose) {
    Session s;
    make_customers(s);
    // Taken before the session touches the data, because the expected rows are later derived from
    // this text.
    const std::string before = python_rows(s);
    s.option("--db").option("CUST");
    // A type change that fails for some records: the preview names them, No keeps everything.
    s.type("DR" + s.snap("table.txt") +
           "C2<Enter><Enter><C-BS>N<Enter><C-BS>4<Enter><C-BS>0<Enter><F10>" +
           s.snap("failing.txt") + "N" + s.snap("back.txt"));
    // Narrowing NAME to 8: five values are cut, and exactly those.
    s.type("DR" + s.snap("t2.txt") + "C1<Enter>" + s.snap("t3.txt") +
           "<Enter><Enter><C-BS>8<Enter>" + s.snap("t4.txt") + "<F10>" + s.snap("preview.txt") +
           "YN" + s.snap("done.txt") + "<Enter>" + s.snap("menu.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "table.txt").find("     1  NAME        C        20"),
              std::string::npos);
    // Records 1, 4, 7 and 10 hold x0, x3, x6 and x9, which cannot become numbers. Records 4 and 10
    // are deleted, so the preview has to cover deleted records as well as live ones.
    const std::string failing = read_text(s.root() / "failing.txt");
    EXPECT_NE(failing.find("CODE: 4 value(s) cannot be converted (record 1 4 7 10)"),
              std::string::npos)
        << failing;
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
    const std::string preview = read_text(s.root() / "preview.txt");
    // Nine memos for ten records, as the memo of record 1 is empty.
    EXPECT_NE(preview.find("Records on file : 10    Memo texts to move : 9"), std::string::npos)
        << preview;
    // Names of 10, 12, 14, 16, 18 and 20 letters (i = 4 to 9) are longer than 8, which makes six;
    // those of 10, 14 and 18 letters are in live records.
    EXPECT_NE(preview.find("NAME: 6 value(s) cut"), std::string::npos) << preview;
    EXPECT_NE(read_text(s.root() / "done.txt").find("Rebuilt index BYNAME"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Records On File   : 10"), std::string::npos);
    std::string want = before;
    for (int i = 0; i < 10; i += 2) {  // dbfread lists the live records
        // The quotes make the search match a whole name; without them two letters would be found
        // inside a longer name. Lengths 2 and 6 are replaced by themselves, while 10, 14 and 18
        // come down to 8.
        const std::string old = "'" + std::string(static_cast<std::size_t>(2 + 2 * i), 'N') + "'";
        const std::string cut =
            "'" + std::string(static_cast<std::size_t>(std::min(2 + 2 * i, 8)), 'N') + "'";
        want.replace(want.find(old), old.size(), cut);
    }
    EXPECT_EQ(python_rows(s), want);                      // memos byte for byte, names cut at 8
    EXPECT_FALSE(fs::exists(s.data_dir() / "CUST.BAK"));  // the backup was declined
    EXPECT_NE(tool(s, "index check CUST BYNAME").find("sound"), std::string::npos);
}

TEST(UtilitySession, PackRemovesTheDeletedRecordsAndKeepsABackup) {
    Session s;
    make_customers(s);
    s.option("--db").option("CUST");
    // The second Y accepts the backup, where the reconfigure test answers N and expects no
    // CUST.BAK.
    s.type("UP" + s.snap("ask.txt") + "YY" + s.snap("packed.txt") + "<Enter>" + s.snap("menu.txt") +
           "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_NE(read_text(s.root() / "ask.txt").find("P a c k   D a t a b a s e"), std::string::npos);
    EXPECT_NE(read_text(s.root() / "packed.txt").find("Records before : 10   after : 5"),
              std::string::npos)
        << read_text(s.root() / "packed.txt");
    EXPECT_NE(read_text(s.root() / "menu.txt").find("Records On File   : 5"), std::string::npos);
    EXPECT_TRUE(fs::exists(s.data_dir() / "CUST.BAK"));
    EXPECT_TRUE(fs::exists(s.data_dir() / "CUST.TBK"));
    // Packing renumbers the records that stay, so index entries made before it would point to
    // wrong ones; the check must find five that agree with the packed file.
    EXPECT_NE(tool(s, "index check CUST BYNAME").find("5 entries"), std::string::npos);
}

// All ten ways out run in one session, and each line of keys starts from the main menu with a
// module's letter. A screen that did not return would swallow the keys of the next line and upset
// the later snapshots too. Files 2, 3 and 8 catch an error message before it is left, the others
// the menu after leaving.
TEST(UtilitySession, EveryScreenHasItsWayBack) {
    Session s;
    make_customers(s);
    s.option("--db").option("CUST");
    s.type("DC<Esc>" + s.snap("1.txt"));                             // new database name
    s.type("DCBAD-NAME<Enter>" + s.snap("2.txt") + "<Enter><Esc>");  // 8.3 rule broken
    s.type("DCCUST<Enter>" + s.snap("3.txt") + "<Enter><Esc>");      // exists
    s.type("DCNEW<Enter><A-F10>" + s.snap("4.txt"));                 // field table: main-menu key
    s.type("DR<Esc>" + s.snap("5.txt"));                             // reconfigure table
    s.type("I<Esc>" + s.snap("6.txt"));                              // index menu
    s.type("IC<Esc>" + s.snap("7.txt"));                             // index name
    s.type("ICBYX<Enter>NOSUCH<Enter>" + s.snap("8.txt") + "<Enter><Esc>");  // bad key
    s.type("IK<Esc>" + s.snap("9.txt"));                                     // check: which index
    s.type("UP<Esc>" + s.snap("10.txt") + "Q");                              // pack question
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    for (int i : {1, 4, 5, 6, 7, 9, 10}) {
        EXPECT_NE(read_text(s.root() / (std::to_string(i) + ".txt")).find("M A I N   M E N U"),
                  std::string::npos)
            << i << "\n"
            << read_text(s.root() / (std::to_string(i) + ".txt"));
    }
    EXPECT_NE(read_text(s.root() / "2.txt").find("Illegal Name!"), std::string::npos)
        << read_text(s.root() / "2.txt");
    EXPECT_NE(read_text(s.root() / "3.txt").find("Duplicate Name!  CUST exists already"),
              std::string::npos);
    EXPECT_NE(read_text(s.root() / "8.txt").find("Error : "), std::string::npos)
        << read_text(s.root() / "8.txt");
    // Neither leaving the field table early nor a refused key expression may leave a file behind.
    EXPECT_FALSE(fs::exists(s.data_dir() / "NEW.DBF"));
    EXPECT_FALSE(fs::exists(s.data_dir() / "BYX.NDX"));
}

}  // namespace
}  // namespace qb::utility

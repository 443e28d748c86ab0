// The export and import runs on real files in a fresh folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "transfer/export.h"
#include "transfer/import.h"

namespace qb::transfer {
namespace {

namespace fs = std::filesystem;
using codepage::CodePage;

// Each test gets its own empty folder, so names() can state exactly which files a run left behind.
// The tests chain the real calls: parse or read a source, plan, check the values, import, then
// open the result and export it. Calls that return a string give an empty one on success and the
// error message otherwise.
class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string; only
        // after the call does the string name the real folder.
        std::string pattern = (fs::temp_directory_path() / "qb_transfer_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // Imports CSV text into a new data file T.DBF.
    void import_csv(std::string_view csv) {
        // A failing ASSERT returns from this helper only, not from the test that called it, and it
        // needs the helper to return void.
        SourceTable table;
        ASSERT_EQ(parse_csv_table(csv, ',', CodePage::utf8, &table), "");
        ImportPlan plan;
        ASSERT_EQ(plan_new_database(table, &plan), "");
        check_values(table, &plan);
        const TransferResult r =
            import_new_database(table, plan, path("T.DBF"), path("T.DBT"), "T.DBF", nullptr);
        ASSERT_EQ(r.outcome, TransferResult::Outcome::done) << r.message;
        ASSERT_EQ(r.records, table.rows.size());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(folder_)) all.push_back(e.path().filename());
        // A directory iterator gives its entries in no fixed order; sorting lets the tests compare
        // with a literal list.
        std::sort(all.begin(), all.end());
        return all;
    }
    fs::path folder_;
};

// Three records with an edge case each: the first has a comma, doubled quotes and a line break
// inside quoted values, the second is empty in every column, and the third has a negative amount,
// no date and a note of 600 characters. Accents are UTF-8 bytes in hex escapes. Such an escape
// swallows every hex digit after it, so a letter from a to f directly behind one would need a
// split literal.
const std::string kCsv =
    "name,amount,born,note\r\n"
    "\"M\xC3\xBCller, Ren\xC3\xA9\",12.50,1961-03-04,\"He said \"\"hi\"\"\r\nand left\"\r\n"
    ",,,\r\n"
    "Zo\xC3\xAB,-3.25,," +
    std::string(600, 'm') + "\r\n";

TEST_F(TransferTest, CsvInToANewDatabaseAndOutAgainGivesTheSameText) {
    import_csv(kCsv);
    EXPECT_EQ(names(), (std::vector<std::string>{"T.DBF", "T.DBT"}));
    SourceDatabase source;
    ASSERT_EQ(source.open(path("T.DBF"), path("T.DBT")), "");
    ASSERT_EQ(source.fields().size(), 4u);
    EXPECT_EQ(source.fields()[1].type, 'N');
    EXPECT_EQ(source.fields()[2].type, 'D');
    EXPECT_EQ(source.fields()[3].type, 'M');
    ExportOptions options;
    const TransferResult r =
        export_records(source, path("OUT.CSV"), "", "OUT.CSV", options, nullptr);
    ASSERT_EQ(r.outcome, TransferResult::Outcome::done) << r.message;
    EXPECT_EQ(r.records, 3u);
    std::string expected = kCsv;
    // Field names come back in upper case, so only the header differs: 18 letters, 3 commas and CR
    // LF make the 23 bytes replaced. Another header in kCsv needs another count here.
    expected.replace(0, 23, "NAME,AMOUNT,BORN,NOTE\r\n");
    EXPECT_EQ(read("OUT.CSV"), expected);

    // Code page 850 out: the accents as its bytes, the header untouched.
    options.code_page = CodePage::cp850;
    options.separator = ';';
    ASSERT_EQ(export_records(source, path("OUT850.CSV"), "", "", options, nullptr).outcome,
              TransferResult::Outcome::done);
    // With ';' as the separator the comma in the name is plain text, so no quotes are expected.
    // The leading line feed pins the match to the start of a line.
    EXPECT_NE(read("OUT850.CSV").find("\nM\x81ller, Ren\x82;12.50;1961-03-04"), std::string::npos);
}

TEST_F(TransferTest, SqliteAndDbaseCopiesHoldTheValuesTyped) {
    import_csv(kCsv);
    SourceDatabase source;
    ASSERT_EQ(source.open(path("T.DBF"), path("T.DBT")), "");
    ExportOptions options;
    options.format = ExportFormat::sqlite;
    // The space and the quotes make this test depend on proper quoting: SQL text needs each inner
    // quote doubled, as in the SELECT below, while list_sqlite_tables gives the name back plain.
    options.table_name = "my \"table\"";
    ASSERT_EQ(export_records(source, path("OUT.DB"), "", "OUT.DB", options, nullptr).outcome,
              TransferResult::Outcome::done);
    std::vector<std::string> tables;
    ASSERT_EQ(list_sqlite_tables(path("OUT.DB"), "OUT.DB", &tables), "");
    EXPECT_EQ(tables, std::vector<std::string>{"my \"table\""});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("OUT.DB").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // Record 3 has the negative amount, no date and the long note, so it shows a number stored as
    // a real, an empty date as NULL and a memo kept at full length.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(AMOUNT), AMOUNT, BORN, typeof(BORN), length(NOTE) "
                                 "FROM \"my \"\"table\"\"\" WHERE rowid = 3",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "real");
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 1), -3.25);
    EXPECT_EQ(sqlite3_column_type(s, 2), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_int(s, 4), 600);
    // The statement goes first, because sqlite3_close refuses a connection that still has
    // unfinalized statements.
    sqlite3_finalize(s);
    sqlite3_close(db);

    // Back in from the SQLite table: the same values as the CSV gave.
    SourceTable table;
    ASSERT_EQ(read_sqlite_table(path("OUT.DB"), "OUT.DB", tables[0], &table), "");
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0][0], "M\xC3\xBCller, Ren\xC3\xA9");
    EXPECT_EQ(table.rows[0][3], "He said \"hi\"\r\nand left");

    // Starts from the defaults again, so the format and table name of the SQLite run do not carry
    // over.
    options = ExportOptions();
    options.format = ExportFormat::dbase;
    options.code_page = CodePage::cp1252;
    ASSERT_EQ(
        export_records(source, path("COPY.DBF"), path("COPY.DBT"), "COPY.DBF", options, nullptr)
            .outcome,
        TransferResult::Outcome::done);
    SourceDatabase copy;
    ASSERT_EQ(copy.open(path("COPY.DBF"), path("COPY.DBT")), "");
    EXPECT_EQ(copy.language_byte(), 0x03);
    std::string image, memo;
    bool deleted = false;
    ASSERT_TRUE(copy.read(1, &image, &deleted));
    // Each accent is one byte in code page 1252, so the name takes 12 bytes; in UTF-8 it takes 14.
    // The image starts with the first field, and the deleted mark comes back separately.
    EXPECT_EQ(image.substr(0, 12), "M\xFCller, Ren\xE9");
    ASSERT_TRUE(copy.read(3, &image, &deleted));
    // The record holds only a 10-byte reference; memo() turns it into the text.
    ASSERT_TRUE(copy.memo(image.substr(copy.fields()[3].offset, 10), &memo));
    EXPECT_EQ(memo, std::string(600, 'm'));
}

TEST_F(TransferTest, AnExistingSqliteFileKeepsItsOtherTablesAndItsTableIsReplaced) {
    import_csv(kCsv);
    SourceDatabase source;
    ASSERT_EQ(source.open(path("T.DBF"), path("T.DBT")), "");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("MIX.DB").c_str(), &db), SQLITE_OK);
    // T starts with a single column named old, so the column check below can tell a replaced table
    // from one that merely gained rows.
    ASSERT_EQ(sqlite3_exec(
                  db, "CREATE TABLE other(x); INSERT INTO other VALUES (42); CREATE TABLE T(old);",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ExportOptions options;
    options.format = ExportFormat::sqlite;
    options.table_name = "T";
    ASSERT_EQ(export_records(source, path("MIX.DB"), "", "MIX.DB", options, nullptr).outcome,
              TransferResult::Outcome::done);
    SourceTable other, t;
    ASSERT_EQ(read_sqlite_table(path("MIX.DB"), "MIX.DB", "other", &other), "");
    // A SourceTable holds text, so the integer 42 is compared as "42".
    EXPECT_EQ(other.rows, (std::vector<std::vector<std::string>>{{"42"}}));
    ASSERT_EQ(read_sqlite_table(path("MIX.DB"), "MIX.DB", "T", &t), "");
    EXPECT_EQ(t.columns, (std::vector<std::string>{"NAME", "AMOUNT", "BORN", "NOTE"}));
    EXPECT_EQ(t.rows.size(), 3u);
    // A file that is not SQLite is refused and left as it was.
    write("TEXT.DB", "just some words in a text file, not a database at all..........");
    const TransferResult r =
        export_records(source, path("TEXT.DB"), "", "TEXT.DB", options, nullptr);
    EXPECT_EQ(r.outcome, TransferResult::Outcome::failed);
    EXPECT_EQ(r.message, "TEXT.DB is not an SQLite database");
    EXPECT_EQ(read("TEXT.DB"), "just some words in a text file, not a database at all..........");
    EXPECT_EQ(names(), (std::vector<std::string>{"MIX.DB", "T.DBF", "T.DBT", "TEXT.DB"}));
}

TEST_F(TransferTest, BadSourcesGiveAClearWord) {
    SourceTable table;
    EXPECT_EQ(parse_csv_table("a,b\n1,2\n3\n", ',', CodePage::utf8, &table),
              "Line 3 has 1 values; the header has 2");
    EXPECT_NE(
        parse_csv_table(std::string("a\0b", 3), ',', CodePage::utf8, &table).find("not a text"),
        std::string::npos);
    EXPECT_EQ(parse_csv_table("", ',', CodePage::utf8, &table),
              "The file is empty: it has no header row");
    write("NOT.DB", "this is not a database at all, just some text that goes on for a while.....");
    std::vector<std::string> tables;
    EXPECT_EQ(list_sqlite_tables(path("NOT.DB"), "NOT.DB", &tables),
              "NOT.DB is not an SQLite database");
    // A plain sqlite3_open would create a missing file; the names() check below guards against
    // that.
    EXPECT_EQ(list_sqlite_tables(path("MISSING.DB"), "MISSING.DB", &tables),
              "Cannot open MISSING.DB");
    EXPECT_EQ(names(), std::vector<std::string>{"NOT.DB"});  // nothing created
}

TEST_F(TransferTest, AStoppedRunLeavesNoFile) {
    import_csv(kCsv);
    SourceDatabase source;
    ASSERT_EQ(source.open(path("T.DBF"), path("T.DBT")), "");
    for (ExportFormat format : {ExportFormat::csv, ExportFormat::sqlite, ExportFormat::dbase}) {
        ExportOptions options;
        options.format = format;
        options.table_name = "T";
        // The callback returns true to go on. It refuses once 2 of the 3 records are done, so the
        // run ends part-way, and names() then shows that neither X.OUT nor X.DBT remains.
        const TransferResult r =
            export_records(source, path("X.OUT"), path("X.DBT"), "X.OUT", options,
                           [](std::uint32_t done, std::uint32_t) { return done < 2; });
        EXPECT_EQ(r.outcome, TransferResult::Outcome::stopped);
        EXPECT_EQ(names(), (std::vector<std::string>{"T.DBF", "T.DBT"}));
    }
    // An import stopped half-way leaves no database either.
    SourceTable table;
    ASSERT_EQ(parse_csv_table(kCsv, ',', CodePage::utf8, &table), "");
    ImportPlan plan;
    ASSERT_EQ(plan_new_database(table, &plan), "");
    EXPECT_EQ(import_new_database(table, plan, path("N.DBF"), path("N.DBT"), "N",
                                  [](auto done, auto) { return done < 1; })
                  .outcome,
              TransferResult::Outcome::stopped);
    EXPECT_EQ(names(), (std::vector<std::string>{"T.DBF", "T.DBT"}));
}

TEST_F(TransferTest, IntoAnExistingStructureFieldsMatchByNameAndTheMisfitsAreCounted) {
    SourceTable table;
    ASSERT_EQ(parse_csv_table("Note,extra,Amount\nlong text,x,12345\nok,y,7\n", ',', CodePage::utf8,
                              &table),
              "");
    engine::DbfField amount{"AMOUNT", 'N', 4, 0, 0}, note{"NOTE", 'C', 4, 0, 0},
        other{"OTHER", 'C', 2, 0, 0};
    ImportPlan plan = plan_into(table, {amount, note, other}, CodePage::cp437, 5007);
    check_values(table, &plan);
    // Matching ignores case: the text's column 2, Amount, feeds field 0, and its column 0, Note,
    // feeds field 1.
    EXPECT_EQ(plan.fields[0].column, 2);
    // 12345 has five digits for a width of 4, so it is too wide; "long text" is shortened to 4
    // characters, so it counts as cut.
    EXPECT_EQ(plan.fields[0].troubles[static_cast<std::size_t>(Fit::too_wide)], 1u);
    EXPECT_EQ(plan.fields[1].troubles[static_cast<std::size_t>(Fit::cut)], 1u);
    // first_trouble_row counts from 1, whereas record_values below takes a 0-based row: its 1
    // means the second row, "ok,y,7".
    EXPECT_EQ(plan.fields[1].first_trouble_row, 1u);
    EXPECT_EQ(plan.fields[2].column, -1);
    EXPECT_EQ(plan.unmatched_columns, std::vector<std::string>{"extra"});
    std::vector<std::string> stored;
    record_values(table, plan, 1, &stored);
    // Numbers are padded on the left and text on the right to the field width; a field without a
    // column is stored as blanks.
    EXPECT_EQ(stored, (std::vector<std::string>{"   7", "ok  ", "  "}));
}

}  // namespace
}  // namespace qb::transfer

// The field-list parser and the structure rules, value conversions between field types, and the
// replacement of a file set finished after a kill.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/file_set_replace.h"
#include "utility/field_list.h"
#include "utility/record_copy.h"
#include "utility/restructure.h"

namespace qb::utility {
namespace {

// Checks the pieces that change a database's structure, first in memory and then on disk. The
// parser and converter cases are tables walked in a loop, with the input text added to a failure
// so its row can be found. The file set cases lay out a directory as a finished or killed
// replacement would find it, call the engine, then read the directory back, so their file names
// and plan text must match the engine's on-disk format. The last case creates a database from a
// parsed field list and holds a lock on it while others try to rewrite it.
TEST(FieldListTest, ParsesEveryTypeWithImpliedWidths) {
    // One input mixes stray blanks, lower case, a newline in place of a semicolon and a closing
    // semicolon, which must not count as a sixth field.
    FieldListResult r = parse_field_list(" name , c , 20 ;amount,N,10,2\nborn,D; paid,l;NOTES,M;");
    ASSERT_EQ(r.error, "");
    // This has to stop the test on failure, since the lines below index the vector directly.
    ASSERT_EQ(r.fields.size(), 5u);
    EXPECT_EQ(r.fields[0].name.view(), "NAME");
    EXPECT_EQ(r.fields[1].decimals, 2);
    EXPECT_EQ(r.fields[2].width, 8);
    EXPECT_EQ(r.fields[3].type, 'L');
    EXPECT_EQ(r.fields[4].width, 10);
    EXPECT_EQ(parse_field_list(field_list_text(r.fields)).fields.size(), 5u);
}

TEST(FieldListTest, RefusesWhatBreaksTheLimits) {
    // Here says is only a fragment of the expected message. N,5,4 needs 6 because four decimals,
    // the point and one leading digit must fit. The last row adds up to 16 * 254 + 10 = 4074,
    // field widths alone.
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "at least one field"},
        {"A", "NAME,TYPE"},
        {"A,C", "needs a width"},
        {"1A,C,5", "field name"},
        {"ABCDEFGHIJK,C,5", "field name"},
        {"A-B,C,5", "field name"},
        {"A,C,255", "outside 1..254"},
        {"A,C,0", "needs a width"},
        {"A,N,20", "outside 1..19"},
        {"A,N,5,4", "width of 6"},
        {"A,C,5,1", "only N fields"},
        {"A,D,9", "8 wide"},
        {"A,M,5", "10 wide"},
        {"A,X,5", "type must be"},
        {"A,CC,5", "type must be"},
        {"A,C,x", "not a number"},
        {"A,C,5;a,C,5", "used twice"},
        {"A,C,254;B,C,254;C,C,254;D,C,254;E,C,254;F,C,254;G,C,254;H,C,254;I,C,254;J,C,254;"
         "K,C,254;L,C,254;M,C,254;N,C,254;O,C,254;P,C,254;Q,C,10",
         "record length 4074"},
    };
    for (const Case& c : cases) {
        FieldListResult r = parse_field_list(c.text);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_TRUE(r.fields.empty());
    }
    // F0 to F128 makes 129 distinct names, one over the limit, so the duplicate-name rule cannot
    // be what refuses the list.
    std::string many;
    for (int i = 0; i < 129; ++i) many += "F" + std::to_string(i) + ",L;";
    EXPECT_NE(parse_field_list(many).error.find("128"), std::string::npos);
}

FieldDef field(char type, int width, int decimals = 0) {
    FieldDef f;
    f.name = "F";
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

TEST(RecordCopyTest, ConvertsBetweenTypes) {
    // In these rows cut means the value was kept with characters or digits lost, while failed
    // means the result is all blanks; dropping trailing blanks is neither. Halves round away from
    // zero: 2.500 gives 3 and -2.125 gives -2.13. A whole part that does not fit fails instead of
    // being cut, as 123456 in four places. A blank number becomes a blank date without failing.
    struct Case {
        FieldDef from;
        const char* text;
        FieldDef to;
        const char* want;
        bool cut, failed;
    } cases[] = {
        {field('C', 10), "Hello worl", field('C', 5), "Hello", true, false},
        {field('C', 10), "Hi        ", field('C', 5), "Hi   ", false, false},
        {field('C', 10), "  42.5    ", field('N', 6, 2), " 42.50", false, false},
        {field('C', 10), "abc       ", field('N', 6, 2), "      ", false, true},
        {field('N', 8, 3), "  12.345", field('N', 5, 1), " 12.3", true, false},
        {field('N', 8, 3), "-123.456", field('N', 4, 0), "-123", true, false},
        {field('N', 8, 0), "  123456", field('N', 4, 0), "    ", false, true},
        {field('N', 8, 3), "   2.500", field('N', 4, 0), "   3", true, false},
        {field('N', 8, 3), "  -2.125", field('N', 5, 2), "-2.13", true, false},
        {field('N', 6, 2), "  1.50", field('C', 3), "1.5", true, false},
        {field('D', 8), "19870315", field('C', 10), "03/15/1987", false, false},
        {field('C', 10), "03/15/1987", field('D', 8), "19870315", false, false},
        {field('C', 8), "19871315", field('D', 8), "        ", false, true},
        {field('C', 3), "yes", field('L', 1), " ", false, true},
        {field('C', 3), "y  ", field('L', 1), "T", false, false},
        {field('L', 1), "F", field('C', 2), "F ", false, false},
        {field('D', 8), "19870315", field('N', 8), "        ", false, true},
        {field('N', 5), "     ", field('D', 8), "        ", false, false},
    };
    for (const Case& c : cases) {
        bool cut = false, failed = false;
        EXPECT_EQ(convert_value(c.from, c.text, c.to, &cut, &failed), c.want) << c.text;
        EXPECT_EQ(cut, c.cut) << c.text;
        EXPECT_EQ(failed, c.failed) << c.text;
    }
}

class FileSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qbfilesetXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // A missing file also reads as an empty string; use exists() to tell the two apart.
    std::string get(const std::string& name) {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir_ + "/" + name); }
    std::string dir_;
};

TEST_F(FileSetTest, ReplacesEveryFileAndKeepsBackups) {
    put("DB.DBF", "old data");
    put("DB.DBT", "old memo");
    put("DB.DB$", "new data");
    // Each entry names the live file, its replacement and its backup. An empty replacement means
    // the live file is moved to its backup and nothing takes its place.
    ASSERT_TRUE(engine::replace_file_set(dir_, "DB",
                                         {{"DB.DBF", "DB.DB$", "DB.BAK"}, {"DB.DBT", "", "DB.TBK"}})
                    .ok());
    EXPECT_EQ(get("DB.DBF"), "new data");
    EXPECT_EQ(get("DB.BAK"), "old data");
    EXPECT_EQ(get("DB.TBK"), "old memo");
    EXPECT_FALSE(exists("DB.DBT"));
    EXPECT_FALSE(exists("DB.DB$"));
    EXPECT_FALSE(exists("DB.RP$"));
}

TEST_F(FileSetTest, CommittedPlanIsFinishedAndUncommittedOneForgotten) {
    // Killed after the first rename of a committed plan: the second is done by the next opener.
    put("DB.DBF", "new data");
    put("DB.DBT", "old memo");
    put("DB.DT$", "new memo");
    // DB.DB$ is deliberately absent: its rename is already done, so the finisher must accept a
    // missing source and go on to the memo file. The END line marks the plan as complete.
    put("DB.RP$", "QUILLBASE REPLACE 1\nDB.DBF\tDB.DB$\t\nDB.DBT\tDB.DT$\t\nEND\n");
    bool finished = false;
    ASSERT_TRUE(engine::finish_file_set_replace(dir_, "DB", &finished).ok());
    EXPECT_TRUE(finished);
    EXPECT_EQ(get("DB.DBF"), "new data");
    EXPECT_EQ(get("DB.DBT"), "new memo");
    EXPECT_FALSE(exists("DB.RP$"));
    // Killed while the plan was written: nothing was committed.
    put("DB.RQ$", "QUILLBASE REPLACE 1\nDB.DBF\tDB.DB$\t\n");
    // The flag is still true from the first call, so this also shows that the function clears it
    // when there is nothing to finish.
    ASSERT_TRUE(engine::finish_file_set_replace(dir_, "DB", &finished).ok());
    EXPECT_FALSE(finished);
    EXPECT_FALSE(exists("DB.RQ$"));
    EXPECT_EQ(get("DB.DBF"), "new data");
}

TEST_F(FileSetTest, RefusesForeignPlansAndLinkedBackups) {
    put("DB.DBF", "data");
    put("DB.RP$", "QUILLBASE REPLACE 1\n../../etc/passwd\tDB.DBF\t\nEND\n");
    EXPECT_EQ(engine::finish_file_set_replace(dir_, "DB").code, engine::Code::corrupt);
    EXPECT_EQ(get("DB.DBF"), "data");
    // The rejected plan is taken away so that the next refusal can be put down to the linked
    // backup.
    std::filesystem::remove(dir_ + "/DB.RP$");
    put("TARGET", "someone else's");
    // Writing the backup through this link would overwrite TARGET, hence the check of its contents
    // as well as of the live file.
    std::filesystem::create_symlink(dir_ + "/TARGET", dir_ + "/DB.BAK");
    put("DB.DB$", "new");
    EXPECT_FALSE(engine::replace_file_set(dir_, "DB", {{"DB.DBF", "DB.DB$", "DB.BAK"}}).ok());
    EXPECT_EQ(get("DB.DBF"), "data");
    EXPECT_EQ(get("TARGET"), "someone else's");
}

TEST_F(FileSetTest, ADatabaseASessionHasOpenIsNotRewritten) {
    const DatabaseLocation db{dir_, "OPEN"};
    ASSERT_TRUE(create_database(db, parse_field_list("A,C,5").fields, default_colours(),
                                {2026, 1, 15, 10, 0, 0, 0})
                    .ok());
    engine::FileSystem& fs = engine::posix_file_system();
    int handle = -1;
    ASSERT_TRUE(fs.open(db.path("DBF"), true, &handle).ok());
    bool held = false;
    // The holder and pack_database share one process, so the lock must conflict between two open
    // handles; classic fcntl record locks belong to the process and would not.
    fs.lock(handle, true, &held);  // as the file manager holds a session's data file
    RestructureResult result;
    const engine::Status s = pack_database(db, {}, &result);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message.find("open in a QUILLBASE session"), std::string::npos) << s.message;
    std::string summary;
    EXPECT_FALSE(create_listed_index(db, "BYA", "A", false, &summary).ok());
    EXPECT_FALSE(exists("BYA.NDX"));
    fs.close(handle);
    // The same call succeeds once the handle is closed, which ties the refusal to the lock and
    // shows the refused attempts left the database usable.
    EXPECT_TRUE(pack_database(db, {}, &result).ok());
}

}  // namespace
}  // namespace qb::utility

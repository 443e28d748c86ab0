// QXVIEW sessions on small databases of their own: an empty file, the cursor's way round the
// entry screen, the field rules and an input form of three pages, and damaged definition files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_database.h"
#include "records/byte_order.h"
#include "tests/session_helper.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

const std::string kBeep = "1000 30";
const std::string kBuzz = "100 15";

class EntrySession : public ::testing::Test {
  protected:
    std::string snap(const std::string& name) { return s.snap(name); }
    std::string row_of(const std::string& name, int row) const {
        const std::string text = file_bytes(s.root() / name);
        std::size_t start = 0;
        for (int r = 1; r < row && start != std::string::npos; ++r) {
            start = text.find('\n', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos) return "";
        return text.substr(start, text.find('\n', start) - start);
    }
    bool shows(const std::string& name, const std::string& text) const {
        return file_bytes(s.root() / name).find(text) != std::string::npos;
    }
    std::vector<std::string> rows(const std::string& dbf) const {
        return dbfread_rows(s.data_dir() / dbf);
    }
    Session s;
};

// QXMAIN does not start View/Change on an empty database; Enter Data starts the entry screen.
TEST_F(EntrySession, AnEmptyDatabaseTakesRecordsAndEnterSavesPastTheLastField) {
    ASSERT_EQ(
        write_table(s.data_dir() / "PARTS.DBF", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}}, {}),
        "");
    s.option("--db").option("PARTS");
    s.type("V" + snap("empty.txt") + "<Enter>E" + snap("enter.txt") + "Bolt<Enter>5<Enter>" +
           snap("prompt.txt") + "<Enter>" + snap("second.txt") + "Nut<Enter>7<Enter>V" +
           snap("view.txt"));
    // CHANGE wraps past the last field to the first; F3 and F4 do nothing there.
    s.type("C<Enter><Enter>Screw<F10>" + snap("changed.txt") + "C<F4><F3><F10>" + snap("same.txt") +
           "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_TRUE(shows("empty.txt", "'C:PARTS' is EMPTY!"));
    EXPECT_EQ(row_of("enter.txt", 23).substr(0, 5), "ENTER");
    EXPECT_NE(row_of("enter.txt", 23).find(" Record :   1"), std::string::npos);
    EXPECT_EQ(row_of("prompt.txt", 25).substr(0, 17), "ENTER-next record");
    EXPECT_NE(row_of("second.txt", 23).find(" Record :   2"), std::string::npos);
    EXPECT_EQ(row_of("view.txt", 23).substr(0, 4), "VIEW");
    EXPECT_NE(row_of("view.txt", 23).find(" Record :   2"), std::string::npos);
    EXPECT_NE(row_of("changed.txt", 1).find("Screw"), std::string::npos);
    EXPECT_EQ(row_of("same.txt", 23).substr(0, 4), "VIEW");
    EXPECT_EQ(rows("PARTS.DBF"), (std::vector<std::string>{" Bolt|5", " Screw|7"}));
    EXPECT_TRUE(r.shows("M A I N   M E N U"));
}

// A logical value typed in lower case is stored in the upper case other dBASE readers expect.
TEST_F(EntrySession, LogicalValuesAreStoredInUpperCase) {
    ASSERT_EQ(
        write_table(s.data_dir() / "PARTS.DBF", {{"NAME", 'C', 10, 0}, {"PAID", 'L', 1, 0}}, {}),
        "");
    s.option("--db").option("PARTS");
    s.type("EBolt<Enter>t<Enter><Enter>Nut<Enter>y<Enter>VM");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    const std::string bytes = file_bytes(s.data_dir() / "PARTS.DBF");
    const std::size_t header = u16_at(bytes_of(bytes), 8);
    ASSERT_GE(bytes.size(), header + 24);
    EXPECT_EQ(bytes.substr(header, 12), " Bolt      T");
    EXPECT_EQ(bytes.substr(header + 12, 12), " Nut       Y");
    EXPECT_EQ(rows("PARTS.DBF"), (std::vector<std::string>{" Bolt|T", " Nut|T"}));
}

// An index key that cannot be computed for a record (1/QTY with QTY 0) refuses the save: the
// record would be missing from the index.
TEST_F(EntrySession, ARecordWhoseKeyCannotBeComputedIsNotSaved) {
    ASSERT_EQ(write_table(s.data_dir() / "PARTS.DBF", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}},
                          {{"Bolt", "4"}}),
              "");
    ASSERT_EQ(write_empty_index(s.data_dir() / "QIDX.NDX", "1/QTY", true), "");
    s.option("--db").option("PARTS");
    s.run();  // QXMAIN writes PARTS.DRF; the index is listed in it next
    change_settings(s.data_dir() / "PARTS.DRF", {.index = 1, .flags = 0, .name = "QIDX"});
    s.type("ENut<Enter>0<F10>" + snap("refused.txt") + "<Enter>5<F10>" + snap("saved.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("refused.txt", 24).substr(0, 32), "Key for QIDX : Illegal arguments");
    EXPECT_EQ(row_of("saved.txt", 25).substr(0, 17), "ENTER-next record");
    EXPECT_EQ(rows("PARTS.DBF"), (std::vector<std::string>{" Bolt|4", " Nut|5"}));
}

class DemoSession : public EntrySession {
  protected:
    void SetUp() override {
        ASSERT_EQ(demo::write_demo_database(file_bytes(QB_DEMO_CSV_PATH), s.data_dir().string()),
                  "");
        s.option("--db").option("CUSTOMER");
        before = rows("CUSTOMER.DBF");
    }
    void copy_fixture(const std::string& name, std::size_t cut = std::string::npos) {
        std::string text = file_bytes(fs::path(QB_VIEW_FIXTURES) / name);
        ASSERT_FALSE(text.empty());
        s.write_file(name, text.substr(0, cut));
    }
    std::vector<std::string> before;
};

TEST_F(DemoSession, EachFieldRuleAppliesOnEntry) {
    copy_fixture("CUSTOMER.RUL");
    s.type("E950<Enter>" + snap("help.txt") +
           "mcDONALD smith<Enter>Al<Enter><Enter><Enter><Enter>");
    // STATE: a value that is no choice asks; F1 lists the choices and fills CITY too.
    s.type("wa<Enter>" + snap("allow.txt") + "N<F1>" + snap("choices.txt") + "<Down><Enter>" +
           snap("picked.txt") + "<Enter><Enter>");
    // PHONE: a value failing the mask may be allowed; N goes back to the field.
    s.type("55x1234567<Enter>" + snap("mask.txt") + "N5551234567<Enter>");
    // SINCE left blank (required), BALANCE beyond its range, ACTIVE takes its default.
    s.type("<Enter>20000<Enter>" + snap("default.txt") + "<Enter><Enter>" + snap("range.txt") +
           "<Enter>" + snap("on_balance.txt") + "500<F10>" + snap("required.txt") +
           "<Enter>01021990<F10>" + snap("prompt.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // Help mode is on: the field's help text stands on row 24.
    EXPECT_EQ(row_of("help.txt", 24).substr(0, 30), "Family name, e.g. van der Berg");
    EXPECT_EQ(row_of("allow.txt", 25).substr(0, 22), "Allow choice  [Y/N] : ");
    EXPECT_NE(row_of("choices.txt", 2).find("CA"), std::string::npos);
    EXPECT_NE(row_of("choices.txt", 4).find("TX"), std::string::npos);
    EXPECT_NE(row_of("choices.txt", 24).find("F1Choices"), std::string::npos);
    EXPECT_NE(row_of("picked.txt", 6).find("Albany"), std::string::npos);
    EXPECT_NE(row_of("picked.txt", 7).find("NY"), std::string::npos);
    EXPECT_EQ(row_of("mask.txt", 24).substr(0, 39), "Mask error --  mask is : (999) 999-9999");
    EXPECT_EQ(row_of("mask.txt", 25).substr(0, 25), "Allow the entry [Y/N] : N");
    EXPECT_NE(row_of("default.txt", 12).find(": T"), std::string::npos);
    EXPECT_EQ(row_of("range.txt", 24).substr(0, 53),
              "BALANCE value is out of range : MIN = 0 : MAX = 10000");
    EXPECT_EQ(row_of("required.txt", 24).substr(0, 33), "Required field : SINCE is blank !");
    EXPECT_EQ(row_of("prompt.txt", 25).substr(0, 17), "ENTER-next record");
    std::vector<std::string> expected = before;
    expected.push_back(" 950|Mcdonald Smith|Al|||Albany|NY||(555) 123-4567|19900102|500.00|T|");
    EXPECT_EQ(rows("CUSTOMER.DBF"), expected);
}

TEST_F(DemoSession, AFormOfThreePagesAndCalculatedFieldsInBothCalcModes) {
    copy_fixture("CUSTOMER.IFA");
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.form_letter = 'A'});
    s.type("VIAF1<Enter>" + snap("page1.txt") + "<PgDn>" + snap("page2.txt") + "<PgDn>" +
           snap("page3.txt") + "<PgDn><PgUp>" + snap("back2.txt"));
    // Auto: the calculated field follows BALANCE at once.  Manual: only on F6.
    s.type("C<Enter><Enter><Enter><Enter><Enter><Enter>100<Up>" + snap("auto.txt") + "<F7>" +
           snap("manual.txt") + "<Down>200<Up>" + snap("stale.txt") + "<F6>" + snap("fresh.txt") +
           "<F10>" + snap("saved.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    // Record 1: Robinson Edward of Tucson, AZ, since 08/04/1983, balance 7334.22.
    EXPECT_EQ(row_of("page1.txt", 1),
              "   C U S T O M E R   C A R D     page 1" + std::string(41, ' '));
    EXPECT_EQ(row_of("page1.txt", 3).substr(0, 21), "Last name    Robinson");
    EXPECT_NE(row_of("page1.txt", 23).find(" Page : 1"), std::string::npos);
    EXPECT_EQ(row_of("page2.txt", 3).substr(0, 19), "City         Tucson");
    EXPECT_EQ(row_of("page2.txt", 4).substr(0, 15), "State        AZ");  // rebound by name
    EXPECT_EQ(row_of("page2.txt", 5), "Fax" + std::string(77, ' '));     // no such field: no value
    EXPECT_EQ(row_of("page3.txt", 3).substr(0, 23), "Since        08/04/1983");
    EXPECT_EQ(row_of("page3.txt", 5).substr(0, 25), "With tax          8067.64");
    EXPECT_NE(row_of("back2.txt", 23).find(" Page : 2"), std::string::npos);
    EXPECT_EQ(row_of("auto.txt", 5).substr(0, 25), "With tax           110.00");
    EXPECT_NE(row_of("manual.txt", 23).find("Manual"), std::string::npos);
    EXPECT_EQ(row_of("stale.txt", 5).substr(0, 25), "With tax           110.00");
    EXPECT_EQ(row_of("fresh.txt", 5).substr(0, 25), "With tax           220.00");
    EXPECT_EQ(row_of("saved.txt", 23).substr(0, 4), "VIEW");
    std::vector<std::string> expected = before;
    expected[0] =
        " 1|Robinson|Edward|Consolidated Software & Sons|7286 Oak Ave.|Tucson|AZ|85783|"
        "(522) 816-4448|19830804|200.00|F|Credit limit raised after the spring review.";
    EXPECT_EQ(rows("CUSTOMER.DBF"), expected);
}

TEST_F(DemoSession, DamagedRulesAndFormGiveAMessageAndTheDefaults) {
    copy_fixture("CUSTOMER.RUL", 120);
    copy_fixture("CUSTOMER.IFA", 300);
    change_settings(s.data_dir() / "CUSTOMER.DRF", {.form_letter = 'A'});
    s.type("V" + snap("rules.txt") + "<Enter>" + snap("form.txt") + "<Enter>" + snap("view.txt"));
    s.type("IAC<Down>mcdonald<F10>M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("rules.txt", 24).substr(0, 49),
              "Invalid Field Rules File: no field rules are used");
    EXPECT_EQ(row_of("form.txt", 24).substr(0, 49),
              "Invalid Input Form File: the default form is used");
    EXPECT_EQ(row_of("view.txt", 1).substr(0, 25), "   1 CUSTNO            : ");
    std::vector<std::string> expected = before;
    expected[0].replace(expected[0].find("Robinson"), 8, "mcdonald");  // no case rule applied
    EXPECT_EQ(rows("CUSTOMER.DBF"), expected);
}

}  // namespace
}  // namespace qb::view::testing

#include <gtest/gtest.h>

#include "label/label_definition.h"
#include "label/label_layout.h"
#include "label/label_run.h"
#include "platform/session.h"
#include "print/output.h"
#include "print/tests/print_fixture.h"
#include "print/tests/test_tables.h"

namespace qb::testing {
namespace {

using label::LabelDefinition;
using label::LabelLines;

// FIRST, LAST, ADDR1, ADDR2, CITY (C) and AMOUNT (N 8.2).
DatabaseState customers() {
    DatabaseState db;
    const char* names[] = {"FIRST", "LAST", "ADDR1", "ADDR2", "CITY", "AMOUNT"};
    for (int i = 1; i <= 6; ++i) {
        db.fields[i].name = names[i - 1];
        db.fields[i].type = i == 6 ? 'N' : 'C';
        db.fields[i].width = i == 6 ? 8 : 15;
        db.fields[i].decimals = i == 6 ? 2 : 0;
    }
    db.field_count = 6;
    return db;
}

std::vector<std::string> record(std::string first, std::string last, std::string addr1,
                                std::string addr2, std::string city, std::string amount = "0") {
    return {"!NULL!", first, last, addr1, addr2, city, amount};
}

// A definition file: the layout's nine numbers, placements as "line,column,field,alignment,
// width,decimals" + format + name, template lines as stored (first character: leading blanks).
std::string definition_text(const std::string& layout, const std::vector<std::string>& placements,
                            const std::vector<std::string>& templates,
                            const std::string& calc = "0\r\n") {
    std::string text = "Test labels\r\n" + layout + "\r\n" + calc;
    for (const std::string& p : placements) text += p + "\r\n";
    for (const std::string& t : templates) text += t + "\r\n";
    return text;
}

struct Loaded {
    printing::FieldList fields;
    LabelDefinition definition;
};

Loaded load(const std::string& text) {
    Loaded l;
    l.fields = printing::FieldList(customers());
    EXPECT_EQ(label::read_label_definition(text, &l.fields, &l.definition),
              label::LabelReadStatus::ok);
    return l;
}

// Four address lines: name (first and last floating), two address lines, city.
const std::string kAddressLayout = "5,30,4,1,2,1,1,0,1";
const std::vector<std::string> kAddressPlacements = {
    "1,1,1,3,15,0\r\n\r\nFIRST", "1,17,2,0,14,0\r\n\r\nLAST", "2,1,3,0,30,0\r\n\r\nADDR1",
    "3,1,4,0,30,0\r\n\r\nADDR2", "4,1,5,0,30,0\r\nC\r\nCITY"};
const std::vector<std::string> kAddressTemplates = {"0 ", "!", "!", "!"};  // " " at column 16

TEST(LabelLayout, FloatingNamesAndEmptyLinesClosingUp) {
    Loaded l = load(definition_text(kAddressLayout, kAddressPlacements, kAddressTemplates));
    const auto tables = english_tables();
    struct Case {
        std::vector<std::string> values;
        LabelLines expected;
    } cases[] = {
        {record("Ann", "Lee", "1 Main St", "Apt 2", "Springfield"),
         {"Ann Lee", "1 Main St", "Apt 2", "SPRINGFIELD"}},
        // The empty second address line leaves no gap; the bottom line is blank.
        {record("Ann", "Lee", "1 Main St", "", "Springfield"),
         {"Ann Lee", "1 Main St", "SPRINGFIELD", ""}},
        // No first name: the last name closes up to column 1.
        {record("", "Lee", "", "", "Rome"), {"Lee", "ROME", "", ""}},
        {record("Bartholomew-Jo", "Featherstonehaugh", "x", "y", "z"),
         {"Bartholomew-Jo Featherstoneha", "x", "y", "Z"}},
    };
    for (const Case& c : cases) {
        LabelLines lines = label::build_label(l.definition, l.fields, c.values, tables);
        ASSERT_EQ(lines.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(lines[i].size(), 30u);
            std::string shown = lines[i].substr(0, lines[i].find_last_not_of(' ') + 1);
            EXPECT_EQ(shown, c.expected[i]) << c.values[1] << " line " << i + 1;
        }
    }
}

// The marks say which characters are placed values (their "!" starts no line code): the
// floating value, not the template text that closes up behind it; lines move with their marks.
TEST(LabelLayout, ValueMarksFollowTheValues) {
    Loaded l = load(definition_text(kAddressLayout, kAddressPlacements, kAddressTemplates));
    LabelLines marks;
    LabelLines lines = label::build_label(
        l.definition, l.fields, record("!NULL!", "Lee", "", "", "Rome"), english_tables(), &marks);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 11), "!NULL! Lee ");
    EXPECT_EQ(marks[0], std::string(6, 'v') + " " + std::string(14, 'v') + std::string(9, ' '));
    EXPECT_EQ(lines[1].substr(0, 5), "ROME ");
    EXPECT_EQ(marks[1], std::string(30, 'v'));
    EXPECT_EQ(marks[3], std::string(30, 'v'));  // the empty address lines closed up to the end
}

TEST(LabelLayout, Alignments) {
    struct Case {
        const char* text;
        int alignment;
        int width;
        const char* expected;
    } cases[] = {
        {"  abc ", label::kLeft, 5, "abc  "},   {"  abc ", label::kRight, 5, "  abc"},
        {"abcdefg", label::kRight, 5, "cdefg"}, {" ab ", label::kCentred, 6, "  ab  "},
        {"abc", label::kCentred, 6, " abc  "},  {"abcdefg", label::kCentred, 4, "abcd"},
        {"abc", label::kCentred, 4, "abc "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label::aligned(c.text, c.alignment, c.width), c.expected)
            << c.text << " " << c.alignment;
    }
}

TEST(LabelLayout, KeepMarkHoldsALineOpenAndTestLabelShowsPlacements) {
    // Line 2 holds only the mark 127: it is not closed up and prints as a blank.
    Loaded l = load(definition_text("2,10,3,1,0,0,1,0,1",
                                    {"3,2,5,0,4,0\r\n\r\nCITY", "1,1,1,0,3,0\r\n\r\nFIRST"},
                                    {"!", "!\x7f", "!"}));
    LabelLines lines = label::build_label(l.definition, l.fields, record("Al", "", "", "", "Oslo"),
                                          english_tables());
    EXPECT_EQ(lines, LabelLines({"Al        ", "          ", " Oslo     "}));
    // Placements in order of line: FIRST is 1, CITY is 2.
    EXPECT_EQ(label::build_test_label(l.definition),
              LabelLines({"111       ", "\x7f         ", " 2222     "}));
}

TEST(LabelDefinitionFile, CalculatedFieldsAndRebinding) {
    // One calculated field (N 6.1, the formula bytes are kept as read), a placement whose field
    // number is stale but whose name is known, and one whose name is gone.
    std::string calc = "1\r\nTOTAL\r\n6,78,1\r\nskip\r\n3\r\n1,2,3\r\nskip\r\n";
    std::string text = definition_text(
        "3,20,1,1,0,0,1,0,1",
        {"1,1,9,0,5,0\r\n\r\nLAST", "1,7,1,0,5,0\r\n\r\nGONE", "1,13,7,0,6,1\r\n\r\nTOTAL"}, {"!"},
        calc);
    Loaded l = load(text);
    ASSERT_EQ(l.fields.count(), 7);
    EXPECT_EQ(l.fields.field(7).type, 'N');
    EXPECT_EQ(l.fields.calculated()[0].code, std::string("\x01\x02\x03"));
    ASSERT_EQ(l.definition.placements.size(), 3u);
    EXPECT_EQ(l.definition.placements[0].field, 2);
    EXPECT_EQ(l.definition.placements[1].field, 0);
    EXPECT_EQ(l.definition.placements[2].field, 7);
    std::vector<std::string> values = record("Ann", "Lee", "", "", "");
    values.push_back("12.25");
    LabelLines lines = label::build_label(l.definition, l.fields, values, english_tables());
    EXPECT_EQ(lines[0], "Lee   !NULL 12.3    ");  // left alignment drops the leading blanks
}

TEST(LabelDefinitionFile, ShortFilesAndWildNumbers) {
    printing::FieldList fields(customers());
    LabelDefinition d;
    std::string text = definition_text("2,-5,300,0,-1,-1,0,-3,0", {"1,1,1,0,5,0\r\n\r\nFIRST"}, {});
    EXPECT_EQ(label::read_label_definition(text, &fields, &d), label::LabelReadStatus::short_file);
    EXPECT_EQ(d.label_width, 0);
    EXPECT_EQ(d.label_lines, 255);
    EXPECT_EQ(d.labels_across, 1);
    EXPECT_EQ(d.left_column, 1);
    EXPECT_EQ(d.copies, 1);
    EXPECT_EQ(d.template_lines.size(), 255u);
    EXPECT_EQ(d.placements.size(), 1u);
}

TEST(LabelDefinitionFile, ColumnsBeforeTheLabelStartAtItsFirstColumn) {
    // A floating placement at column 0 (found by the fuzz target) reads as column 1.
    Loaded l = load(definition_text(
        "2,10,1,1,0,0,1,0,1", {"1,0,1,3,3,0\r\n\r\nFIRST", "1,-7,2,3,3,0\r\n\r\nLAST"}, {"!"}));
    ASSERT_EQ(l.definition.placements.size(), 2u);
    EXPECT_EQ(l.definition.placements[0].column, 1);
    LabelLines lines = label::build_label(l.definition, l.fields, record("Al", "Bo", "", "", ""),
                                          english_tables());
    EXPECT_EQ(lines[0].size(), 10u);
}

// ---- The print run, to a file ---------------------------------------------------------------

class LabelRunTest : public PrintTest {
  protected:
    std::string run(const Loaded& l, const std::vector<std::vector<std::string>>& records) {
        printing::output().destination = printing::kFile;
        printing::output().device = "C:\\LABELS.LST";
        platform::session().printing.output_target = printing::kTargetFile;
        EXPECT_TRUE(printing::open_output());
        std::size_t next = 0;
        label::print_labels(l.definition, l.fields,
                            [&](std::vector<std::string>* values, std::uint16_t* number) {
                                if (next >= records.size()) return false;
                                *values = records[next++];
                                *number = static_cast<std::uint16_t>(next);
                                return true;
                            });
        printing::finish_output();
        return read("LABELS.LST");
    }
};

// One-line labels of width 6 showing FIRST, so the rows tell which record went where.
Loaded names(const std::string& layout) {
    return load(definition_text(layout, {"1,1,1,0,6,0\r\n\r\nFIRST"}, {"!"}));
}

std::vector<std::vector<std::string>> people(int count) {
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < count; ++i)
        records.push_back(record("P" + std::to_string(i + 1), "", "", "", ""));
    return records;
}

TEST_F(LabelRunTest, CopiesAcrossAndRows) {
    struct Case {
        const char*
            layout;  // NP, width, lines, across, gap, row gap, left column, rows/page, copies
        int records;
        const char* expected;
    } cases[] = {
        // Copies 3, two across: record 1 fills row 1 and slot 1 of row 2.
        {"1,6,1,2,2,0,1,0,3", 2, "P1      P1\r\nP1      P2\r\nP2      P2\r\n"},
        {"1,6,1,2,2,0,1,0,0", 2, "P1      P2\r\n"},  // copies 0 is 1
        {"1,6,1,3,1,1,3,0,1", 4, "  P1     P2     P3\r\n\r\n  P4\r\n\r\n"},
        {"1,6,1,1,0,1,1,0,2", 2, "P1\r\n\r\nP1\r\n\r\nP2\r\n\r\nP2\r\n\r\n"},
        {"1,6,1,3,1,0,1,0,1", 3, "P1     P2     P3\r\n"},  // no empty row after the last
        {"1,6,1,3,1,0,1,0,1", 0, ""},
        {"1,6,1,1,0,0,1,0,1", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(names(c.layout), people(c.records)), c.expected) << c.layout;
    }
}

TEST_F(LabelRunTest, RowsPerPageEndThePage) {
    platform::session().printing.page_length = 6;
    platform::session().printing.form_feed_kind = 1;
    // Two rows a page, one empty line between rows: a form feed after every second row.
    EXPECT_EQ(run(names("1,6,1,1,0,1,1,2,1"), people(3)), "P1\r\n\r\nP2\r\n\fP3\r\n\r\n");
    platform::session().printing.form_feed_kind = 0;  // padding to the page length instead
    EXPECT_EQ(run(names("1,6,1,1,0,1,1,2,1"), people(2)), "P1\r\n\r\nP2\r\n\r\n\r\n\r\n");
    platform::session().printing.page_length = 0;  // unpaged: the gap stays between every row
    EXPECT_EQ(run(names("1,6,1,1,0,1,1,2,1"), people(3)), "P1\r\n\r\nP2\r\n\r\nP3\r\n\r\n");
}

TEST_F(LabelRunTest, SingleSheetsPauseAfterEveryRowAndAtThePageEnd) {
    platform::session().printing.page_length = 6;
    platform::session().printing.form_feed_kind = 1;
    printing::output().single_sheets = true;
    // Rows 1 and 3: one pause each; row 2 ends the page: the page-end pause and the row's.  (In
    // the test every queued key is also "waiting": the check after each row reads one and, the
    // output being a file, ignores it.)
    press({"a", "b", "c", "d", "e", "f", "g"});
    EXPECT_EQ(run(names("1,6,1,1,0,0,1,2,1"), people(3)), "P1\r\nP2\r\nP3\r\n");
}

TEST_F(LabelRunTest, EscWaitingBetweenRowsStopsAtOnce) {
    press({escape()});
    EXPECT_THROW(run(names("1,6,1,1,0,0,1,0,1"), people(3)), ProgramStarted);
    EXPECT_EQ(read("LABELS.LST"), "P1\r\n");
    EXPECT_EQ(disk().started, std::vector<std::string>({"QXMAIN"}));
}

TEST_F(LabelRunTest, MarginAndLineCodes) {
    platform::session().printing.left_margin = 2;
    Loaded l = load(
        definition_text("1,12,2,1,0,0,1,0,1", {"1,1,1,0,4,0\r\n\r\nFIRST"}, {"!", "!Page !p x"}));
    EXPECT_EQ(run(l, people(1)), "  P1\r\n  Page  1 x\r\n");
}

}  // namespace
}  // namespace qb::testing

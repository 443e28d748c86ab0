#include "report/report_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/tests/field_defs.h"
#include "report/tests/report_builder.h"

namespace qb::report {
namespace {

using expr::testing::make_field;
using testing::MemoryPrinter;
using testing::ReportBuilder;
using Lines = std::vector<std::string>;

// A B C: group fields; AMOUNT; NOTES a memo.
enum Field { kA = 1, kB, kC, kAmount, kNotes };
std::vector<FieldDef> fields() {
    return {make_field("A", 'C', 1, 0), make_field("B", 'C', 1, 0), make_field("C", 'C', 1, 0),
            make_field("AMOUNT", 'N', 4, 0), make_field("NOTES", 'M', 10, 0)};
}

Lines run(const ReportBuilder& builder, MemoryPrinter& printer, int page_length,
          RunOutcome expected = RunOutcome::finished) {
    RunSettings settings;
    settings.page_length = page_length;
    EXPECT_EQ(run_report(builder.report(), settings, printer), expected);
    return printer.lines;
}

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Lines blanks(int n) {
    return Lines(static_cast<std::size_t>(n), "");
}

TEST(ReportEngineTest, TheReportTitleReplacesThePageHeaderOnPageOneOnly) {
    ReportBuilder b(fields());
    b.section(1, {"TITLE"})
        .section(2, {"Header !P"})
        .section(7, {"  "})
        .place(7, 1, 3, {kC, 1})
        .section(11, {"-- page !P"});
    MemoryPrinter printer;
    printer.records = {{"X", "P", "a", "1"},
                       {"X", "P", "b", "1"},
                       {"X", "P", "c", "1"},
                       {"X", "P", "d", "1"},
                       {"X", "P", "e", "1"}};
    // Page length 6 less one footer line: the footer starts when line 5 is reached.
    EXPECT_EQ(run(b, printer, 6), (Lines{"TITLE", "  a", "  b", "  c", "-- page  1", "<FF>",
                                         "Header  2", "  d", "  e", "", "-- page  2", "<FF>"}));
}

// A placed value is printed as it stands: the "!NULL!" of a field that is gone, and a value
// that looks like a code, while the layout's own code beside them is filled in.
TEST(ReportEngineTest, PlacedValuesAreNeverReadAsLineCodes) {
    ReportBuilder b(fields());
    b.section(7, {"!P"}).place(7, 1, 4, {0, 6}).place(7, 1, 11, {kC, 2});
    MemoryPrinter printer;
    printer.records = {{"X", "P", "!P"}};
    EXPECT_EQ(run(b, printer, 0), (Lines{" 1 !NULL! !P", "<FF>"}));
}

TEST(ReportEngineTest, WithoutATitleEveryPageHasTheHeaderAndColumnHeadingsFollowTheirMode) {
    struct Case {
        int headings_mode;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {1, {"Header  1", "COLS", "  a", "  b", "<FF>", "Header  2", "  c", "", "", "<FF>"}},
        {2, {"Header  1", "COLS", "  a", "  b", "<FF>", "Header  2", "COLS", "  c", "", "<FF>"}},
        {0, {"Header  1", "  a", "  b", "  c", "<FF>", "Header  2", "", "", "", "<FF>"}},
    };
    for (const Case& c : cases) {
        ReportBuilder b(fields());
        b.section(2, {"Header !P"})
            .section(3, {"COLS"}, c.headings_mode)
            .section(7, {"  "})
            .place(7, 1, 3, {kC, 1});
        MemoryPrinter printer;
        printer.records = {{"X", "P", "a"}, {"X", "P", "b"}, {"X", "P", "c"}};
        // Page length 5 without a page footer: four lines a page.
        EXPECT_EQ(run(b, printer, 5), c.expected) << "headings mode " << c.headings_mode;
    }
}

// Three group levels: a break at an outer level breaks the inner ones too; footers close from the
// inside out with the values of the group's last record, headers open from the outside in, and
// the first record opens every group without closing any.
TEST(ReportEngineTest, GroupBreaksCascadeFootersInsideOutHeadersOutsideIn) {
    ReportBuilder b(fields());
    b.section(4, {"H1 "}).place(4, 1, 4, {kA, 1});
    b.section(5, {"H2 "}).place(5, 1, 4, {kB, 1});
    b.section(6, {"H3 "}).place(6, 1, 4, {kC, 1});
    b.section(7, {"  "}).place(7, 1, 3, {kAmount, 3, "V ", 2});
    const int footer_fields[] = {kC, kB, kA};
    for (int s = 8; s <= 10; ++s) {
        b.section(s, {"F" + std::to_string(11 - s) + " "})
            .place(s, 1, 4, {footer_fields[s - 8], 1})
            .place(s, 1, 6, {kA, 2, "C ", 2})
            .place(s, 1, 9, {kAmount, 3, "T ", 2});
    }
    b.section(12, {"ALL"}).place(12, 1, 6, {kA, 2, "C ", 2}).place(12, 1, 9, {kAmount, 3, "T ", 2});
    b.group(kA).group(kB).group(kC);
    MemoryPrinter printer;
    printer.records = {
        {"X", "P", "a", "1"}, {"X", "P", "a", "2"}, {"X", "Q", "a", "4"}, {"Y", "Q", "a", "8"}};
    EXPECT_EQ(
        run(b, printer, 0),
        (Lines{
            "H1 X",        "H2 P",        "H3 a",        "    1", "    2",       "F3 a  2   3",
            "F2 P  2   3", "H2 Q",        "H3 a",        "    4", "F3 a  1   4", "F2 Q  1   4",
            "F1 X  3   7", "H1 Y",        "H2 Q",        "H3 a",  "    8",       "F3 a  1   8",
            "F2 Q  1   8", "F1 Y  1   8", "ALL   4  15", "<FF>",
        }));
}

// Column headings repeated after or before a group header, and new pages after or before a
// group footer: the page header of a page begun after a footer shows the next group's values,
// one begun before a footer the group's own.
TEST(ReportEngineTest, GroupHeadingsAndNewPageOptions) {
    struct Case {
        const char* what;
        int headings, after, before;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"headings after the header",
         1,
         0,
         0,
         {"P X", "COLS", "H X", "COLS", "d", "d", "F X", "H Y", "COLS", "d", "F Y", "<FF>"}},
        {"headings before the header",
         2,
         0,
         0,
         {"P X", "COLS", "H X", "d", "d", "F X", "COLS", "H Y", "d", "F Y", "<FF>"}},
        {"new page after the footer",
         0,
         1,
         0,
         {"P X", "H X", "d", "d", "F X", "<FF>", "P Y", "H Y", "d", "F Y", "<FF>"}},
        {"new page before the footer",
         0,
         0,
         1,
         {"P X", "H X", "d", "d", "<FF>", "P X", "F X", "H Y", "d", "<FF>", "P Y", "F Y", "<FF>"}},
    };
    for (const Case& c : cases) {
        ReportBuilder b(fields());
        b.section(2, {"P"}).place(2, 1, 3, {kA, 1});
        // Column headings on the first page, and where the group asks for them.
        b.section(3, {"COLS"}, c.headings != 0 ? 1 : 0);
        b.section(4, {"H"}).place(4, 1, 3, {kA, 1});
        b.section(7, {"d"});
        b.section(10, {"F"}).place(10, 1, 3, {kA, 1});
        b.group(kA, c.headings, c.after, c.before);
        const ReportDefinition& report = b.report();
        MemoryPrinter printer;
        printer.records = {{"X"}, {"X"}, {"Y"}};
        RunSettings settings;
        EXPECT_EQ(run_report(report, settings, printer), RunOutcome::finished) << c.what;
        EXPECT_EQ(printer.lines, c.expected) << c.what;
    }
}

// Numbers of the same value break no group even when their texts differ.
TEST(ReportEngineTest, NumericGroupFieldsCompareByValue) {
    ReportBuilder b(fields());
    b.section(4, {"H"}).place(4, 1, 2, {kAmount, 4, "V ", 2});
    b.section(7, {"d"});
    b.group(kAmount);
    MemoryPrinter printer;
    printer.records = {{"", "", "", "  5"}, {"", "", "", "5.0"}, {"", "", "", " 6"}};
    EXPECT_EQ(run(b, printer, 0), (Lines{"H   5", "d", "d", "H   6", "d", "<FF>"}));
}

// Keep-together: a footer that would not fit before the page's last body line starts a new page
// (blank lines to the last body line, the page footer, the page end); one of 16 lines or more
// never moves.
TEST(ReportEngineTest, KeepTogetherMovesShortFootersOnly) {
    struct Case {
        int records_before_break;
        int footer_lines;
        Lines expected;
    };
    const auto footer = [](int from, int to) {
        Lines lines;
        for (int i = from; i <= to; ++i) lines.push_back("f" + std::to_string(i));
        return lines;
    };
    const Lines eight(8, "d");
    // Page length 10 without a page footer: lines 1..9 fill a page, the break follows line 9.
    const std::vector<Case> cases = {
        {3, 2, join({{"d", "d", "d"}, footer(1, 2), {"d"}, footer(1, 2), blanks(1), {"<FF>"}})},
        {8, 3,
         join(
             {eight, blanks(2), {"<FF>"}, footer(1, 3), {"d"}, footer(1, 3), blanks(2), {"<FF>"}})},
        {8, 14,
         join({eight,
               blanks(2),
               {"<FF>"},
               footer(1, 9),
               {"<FF>"},
               footer(10, 14),
               {"d"},
               blanks(4),
               {"<FF>"},
               footer(1, 9),
               {"<FF>"},
               footer(10, 14),
               blanks(4),
               {"<FF>"}})},
        {8, 15,
         join({eight,
               footer(1, 1),
               {"<FF>"},
               footer(2, 10),
               {"<FF>"},
               footer(11, 15),
               {"d"},
               footer(1, 3),
               {"<FF>"},
               footer(4, 12),
               {"<FF>"},
               footer(13, 15),
               blanks(6),
               {"<FF>"}})},
    };
    for (const Case& c : cases) {
        ReportBuilder b(fields());
        b.section(7, {"d"}).section(10, footer(1, c.footer_lines)).group(kA);
        MemoryPrinter printer;
        for (int i = 0; i < c.records_before_break; ++i) printer.records.push_back({"X"});
        printer.records.push_back({"Y"});
        EXPECT_EQ(run(b, printer, 10), c.expected)
            << c.records_before_break << " records, footer of " << c.footer_lines;
    }
}

TEST(ReportEngineTest, ASpacerLineFollowsEveryThirdRecordOfAGroup) {
    ReportBuilder b(fields());
    b.section(7, {"d"}).place(7, 1, 2, {kC, 1}).section(10, {"F"}).group(kA).options(80, 1, 1, 3);
    MemoryPrinter printer;
    for (const char* name : {"1", "2", "3", "4", "5", "6", "7"}) {
        printer.records.push_back({"X", "", name});
    }
    for (const char* name : {"8", "9", "a", "b"}) printer.records.push_back({"Y", "", name});
    EXPECT_EQ(run(b, printer, 0), (Lines{"d1", "d2", "d3", " ", "d4", "d5", "d6", " ", "d7", "F",
                                         "d8", "d9", "da", " ", "db", "F", "<FF>"}));
}

// Esc waiting between records ends the range: the report still closes with its footers and
// summary.  Esc after an output line stops at once.
TEST(ReportEngineTest, EscBetweenRecordsStillPrintsTheEndButEscAfterALineDoesNot) {
    ReportBuilder b(fields());
    b.section(7, {"d"}).place(7, 1, 2, {kC, 1});
    b.section(10, {"F"}).place(10, 1, 2, {kA, 2, "C ", 2});
    b.section(12, {"S"}).place(12, 1, 2, {kA, 2, "C ", 2});
    b.group(kA);
    const std::vector<Lines> records = {{"X", "", "1"}, {"X", "", "2"}, {"X", "", "3"}};

    MemoryPrinter between;
    between.records = records;
    between.esc_after_records = 2;
    EXPECT_EQ(run(b, between, 0), (Lines{"d1", "d2", "F 2", "S 2", "<FF>"}));

    MemoryPrinter after_line;
    after_line.records = records;
    after_line.stop_after_lines = 2;
    EXPECT_EQ(run(b, after_line, 0, RunOutcome::stopped), (Lines{"d1", "d2"}));
}

TEST(ReportEngineTest, AnEmptyRangePrintsNothing) {
    ReportBuilder b(fields());
    b.section(1, {"TITLE"}).section(12, {"S"}).section(11, {"footer"});
    MemoryPrinter printer;
    EXPECT_EQ(run(b, printer, 66, RunOutcome::empty), Lines{});
}

// A repeated value is blanked in the detail, except on the first detail line of a page.
TEST(ReportEngineTest, RepeatedValuesReappearAfterAPageBreak) {
    ReportBuilder b(fields());
    b.section(2, {"P"}).section(7, {"  "}).place(7, 1, 1, {kB, 1, "U "}).place(7, 1, 3, {kC, 1});
    MemoryPrinter printer;
    printer.records = {
        {"", "X", "1"}, {"", "X", "2"}, {"", "X", "3"}, {"", "X", "4"}, {"", "Y", "5"}};
    EXPECT_EQ(run(b, printer, 5),
              (Lines{"P", "X 1", "  2", "  3", "<FF>", "P", "X 4", "Y 5", "", "<FF>"}));
}

// The memo's lines continue on the section's following lines and then below them; the next
// record starts where the grown section ended.
TEST(ReportEngineTest, AMemoLongerThanTheSectionGrowsIt) {
    ReportBuilder b(fields());
    b.section(7, {"", "--"}).place(7, 1, 1, {kC, 1}).place(7, 1, 4, {kNotes, 8});
    MemoryPrinter printer;
    // Breaks after a space, at a line end, by hyphenation; the editor's soft break is skipped.
    printer.memos["         1"] = "one two three\r\nabcdefghij\x8D\nkl\x1A";
    printer.records = {{"", "", "a", "", "         1"}, {"", "", "b", "", "          "}};
    EXPECT_EQ(run(b, printer, 0),
              (Lines{"a  one two", "-- three", "   abcdefg-", "   hijkl", "b", "--", "<FF>"}));
}

// Counts, totals, averages, largest and smallest values per group, page and report.  The third
// record's group footer ends the first page: that record counts on the second page.
TEST(ReportEngineTest, SummariesOfEveryKindAtEveryLevel) {
    ReportBuilder b(fields());
    b.section(7, {"d"});
    const auto summaries = [&](int s, char level) {
        int column = 3;
        for (char kind : {'C', 'T', 'A', 'B', 'S'}) {
            b.place(s, 1, column, {kAmount, 5, std::string{kind, level}, 2, kind == 'C' ? 0 : 1});
            column += 6;
        }
    };
    b.section(10, {"1"});
    summaries(10, '1');
    b.section(11, {"P"});
    summaries(11, 'P');
    b.section(12, {"G"});
    summaries(12, 'G');
    b.group(kA);
    MemoryPrinter printer;
    printer.records = {
        {"X", "", "", "-3"}, {"X", "", "", "5"}, {"Y", "", "", "-1"}, {"Y", "", "", "-2"}};
    const auto row = [](const char* label, std::initializer_list<std::string> figures) {
        std::string line = label;
        for (const std::string& figure : figures) {
            line += " " + std::string(5 - figure.size(), ' ') + figure;
        }
        return line;
    };
    // Page length 5 less the footer line: the footer starts when line 4 is reached.
    EXPECT_EQ(run(b, printer, 5), (Lines{
                                      "d",
                                      "d",
                                      row("1", {"2", "2.0", "1.0", "5.0", "-3.0"}),
                                      row("P", {"2", "2.0", "1.0", "5.0", "-3.0"}),
                                      "<FF>",
                                      "d",
                                      "d",
                                      row("1", {"2", "-3.0", "-1.5", "-1.0", "-2.0"}),
                                      row("P", {"2", "-3.0", "-1.5", "-1.0", "-2.0"}),
                                      "<FF>",
                                      row("G", {"4", "-1.0", "-.3", "5.0", "-3.0"}),
                                      "",
                                      "",
                                      row("P", {"0", ".0", ".0", ".0", ".0"}),
                                      "<FF>",
                                  }));
}

TEST(ReportEngineTest, ValuesAlignWithTheirFillAndWrapOntoTheFollowingLines) {
    ReportBuilder b(fields());
    b.section(7, {"|", "|", "|"});
    b.place(7, 1, 2, {kC, 6, "V ", 2, 0, "*"});
    b.place(7, 2, 2, {kC, 6, "V ", 1, 0, "-"});
    b.place(7, 3, 2, {kC, 5, "V ", 1});
    b.place(7, 1, 10, {kB, 8, "V ", 0, 0, "", 16});
    MemoryPrinter printer;
    printer.records = {{"", "big bad wolf", "ab"}};
    EXPECT_EQ(run(b, printer, 0), (Lines{"|****ab  big bad", "|--ab--  wolf", "|  ab", "<FF>"}));
}

TEST(ReportEngineTest, CalculatedFieldsAndUnknownSummaryKinds) {
    std::vector<FieldDef> with_calc = fields();
    with_calc.push_back(make_field("TWICE", 'N', 6, 0));
    ReportBuilder b(with_calc);
    b.section(7, {"d"}).place(7, 1, 3, {6, 4, "V ", 2}).place(7, 1, 8, {kC, 2, "Q "});
    b.section(12, {"S"}).place(12, 1, 3, {6, 4, "TG", 2});
    MemoryPrinter printer;
    printer.records = {{"", "", "", "2"}, {"", "", "", "5"}};
    printer.calculate = [](std::vector<std::string>* values) {
        (*values)[6] = std::to_string(2 * std::stoi((*values)[4]));
    };
    EXPECT_EQ(run(b, printer, 0), (Lines{"d    4", "d   10", "S   14", "<FF>"}));
    EXPECT_EQ(printer.data_errors, 2);
}

}  // namespace
}  // namespace qb::report

/*
 * Checks how the text of a saved report definition is read into a ReportDefinition, and how
 * summary codes are packed into numbers. Most tests take the shared sample text, change or cut it,
 * and pass it through read_sample with a set of database fields. They then compare the filled
 * report and the ReadOutcome, which says whether reading finished or in which item it stopped. The
 * sample is the common baseline, so its exact text matters: several tests search it for a
 * fragment, and the expected values follow from its numbers.
 */
#include "report/report_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/tests/sample_reports.h"

namespace qb::report {
namespace {

using expr::testing::make_field;
using testing::sample_fields;
using testing::sample_report;
using testing::with_crlf;

// The report comes back even when reading fails, so callers can inspect what was stored before the
// stop; whether it is whole shows only in outcome. A caller passes list when it also needs the
// calculated fields, which the reader adds there.
ReportDefinition read_sample(const std::string& text, const std::vector<FieldDef>& fields,
                             ReadOutcome* outcome = nullptr, printing::FieldList* list = nullptr) {
    ReportDefinition report;
    printing::FieldList own = testing::field_list(fields);
    printing::FieldList& used = list ? *list : own;
    // A caller's list arrives empty or with old content, so it is loaded with the database fields
    // before reading, because placements find their field by name in it.
    used = testing::field_list(fields);
    ReadOutcome result = read_report_definition(text, &used, &report);
    if (outcome) *outcome = result;
    return report;
}

TEST(ReportDefinitionTest, ReadsEveryItemInOrder) {
    ReadOutcome outcome;
    printing::FieldList list;
    ReportDefinition r = read_sample(sample_report(), sample_fields(), &outcome, &list);
    ASSERT_TRUE(outcome.complete()) << outcome.describe();
    EXPECT_EQ(r.description, "Sales by city");
    EXPECT_EQ(r.section(2).start_line, 1);
    EXPECT_EQ(r.section(2).print_mode, 1);
    EXPECT_EQ(r.section(2).line_count, 2);
    EXPECT_EQ(r.section(12).start_line, 9);
    EXPECT_EQ(r.section(3).print_mode, 0);
    ASSERT_EQ(r.template_count(), 10);
    EXPECT_EQ(r.template_lines[1], "PAGE HEADER");
    EXPECT_EQ(r.template_lines[6], "  Name        Amount   Double");

    ASSERT_EQ(list.calculated().size(), 1u);
    // The length 9 is given explicitly because the code contains zero bytes; without it the string
    // would end after "N". The definition stores these bytes as decimal numbers, so its 245,78,0,3
    // become F5, 'N', 0 and 3 here.
    EXPECT_EQ(list.calculated()[0].code, std::string("\xF5N\0\x03\xF3\0\0\0\x82", 9));
    ASSERT_EQ(r.field_count(), 4);
    // Fields count from 1, and calculated ones follow those of the database: with three database
    // fields, DOUBLE is number 4.
    EXPECT_EQ(r.fields[4].name.view(), "DOUBLE");
    EXPECT_EQ(r.fields[4].type, 'N');
    EXPECT_EQ(r.fields[4].width, 10);
    EXPECT_EQ(r.fields[4].decimals, 2);
    EXPECT_EQ(r.fields[4].name.view(), "DOUBLE");
    EXPECT_EQ(r.database_field_count, 3);

    ASSERT_EQ(r.placements.size(), 5u);
    // Placements, unlike fields and template lines, are indexed from 0, so this is the third one
    // in the definition.
    const FieldPlacement& amount = r.placements[2];
    EXPECT_EQ(amount.field, 3);
    EXPECT_EQ(amount.line, 6);
    EXPECT_EQ(amount.column, 13);
    EXPECT_EQ(amount.line_width, 8);
    EXPECT_EQ(amount.total_width, 8);
    EXPECT_EQ(amount.alignment, 2);
    EXPECT_EQ(amount.decimals, 2);
    EXPECT_EQ(amount.section, 7);
    EXPECT_EQ(amount.format, ",");
    // The trailing blank is part of the two-character code and must survive reading.
    EXPECT_EQ(amount.summary_code, "V ");
    EXPECT_EQ(amount.design_name, "AMOUNT");
    EXPECT_EQ(r.placements[3].field, 4);  // the calculated field
    EXPECT_EQ(summary_kind(r.placements[4].summary), SummaryKind::total);
    EXPECT_EQ(summary_level(r.placements[4].summary), SummaryLevel::group1);

    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].break_field, 2);
    EXPECT_EQ(r.groups[0].new_page_before, 1);
    EXPECT_EQ(r.options.report_width, 80);
    EXPECT_EQ(r.options.suppress_blank_lines, 1);
    EXPECT_EQ(r.options.paginate, 1);
    EXPECT_EQ(r.options.spacer_interval, 3);
}

// Numbers of a group may stand on one line with commas, one per line, or with blanks; a line
// item after them starts on the next line either way.
TEST(ReportDefinitionTest, NumberGroupsLoadAlikeWhateverTheirSeparators) {
    const ReportDefinition expected = read_sample(sample_report(), sample_fields());
    const std::string group = "2,4,7,8,8,0,0,4\r\n";
    const std::vector<std::string> forms = {
        "2\r\n4\r\n7\r\n8\r\n8\r\n0\r\n0\r\n4\r\n",
        " 2 , 4 , 7 , 8 , 8 , 0 , 0 , 4 \r\n",
        "2 4 7 8 8 0 0 4\r\n",
        "2,4,7,8\r\n8,0,0,4\n",
    };
    for (const std::string& form : forms) {
        std::string text = sample_report();
        text.replace(text.find(group), group.size(), form);
        ReadOutcome outcome;
        ReportDefinition r = read_sample(text, sample_fields(), &outcome);
        ASSERT_TRUE(outcome.complete()) << form << ": " << outcome.describe();
        ASSERT_EQ(r.placements.size(), expected.placements.size()) << form;
        EXPECT_EQ(r.placements[0].field, 2) << form;
        EXPECT_EQ(r.placements[0].section, 4) << form;
        EXPECT_EQ(r.placements[0].format, "") << form;
        // This is the check that catches a reader one line out of step: the format line before it
        // is empty, so a leftover line end would still give the right format but not the code
        // "V1".
        EXPECT_EQ(r.placements[0].summary_code, "V1") << form;
        // The following placement shows that reading stays in step beyond the altered group.
        EXPECT_EQ(r.placements[1].field, 1) << form;
    }
}

// The stored names decide: fields reordered, removed or renamed in the database since the
// report was designed.
TEST(ReportDefinitionTest, PlacementsFollowTheirFieldByName) {
    struct Case {
        const char* what;
        std::vector<FieldDef> fields;
        std::vector<int> expected;  // CITY, NAME, AMOUNT, DOUBLE, AMOUNT
    };
    // With CITY removed, its placement gets 0, the mark for a name not found; AMOUNT moves from 3
    // to 2 and DOUBLE, following two database fields, from 4 to 3. Names match by exact case, so
    // "name" does not satisfy NAME.
    const std::vector<Case> cases = {
        {"as designed", sample_fields(), {2, 1, 3, 4, 3}},
        {"reordered",
         {make_field("AMOUNT", 'N', 8, 2), make_field("NAME", 'C', 10, 0),
          make_field("CITY", 'C', 8, 0)},
         {3, 2, 1, 4, 1}},
        {"CITY removed",
         {make_field("NAME", 'C', 10, 0), make_field("AMOUNT", 'N', 8, 2)},
         {0, 1, 2, 3, 2}},
        {"names differ in case",
         {make_field("name", 'C', 10, 0), make_field("CITY", 'C', 8, 0),
          make_field("AMOUNT", 'N', 8, 2)},
         {2, 0, 3, 4, 3}},
    };
    for (const Case& c : cases) {
        ReadOutcome outcome;
        ReportDefinition r = read_sample(sample_report(), c.fields, &outcome);
        // A field that is gone is not a read problem; the outcome must still be complete.
        ASSERT_TRUE(outcome.complete()) << c.what;
        std::vector<int> got;
        for (const FieldPlacement& p : r.placements) got.push_back(p.field);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(ReportDefinitionTest, SummaryCodesDecodeWithTheSectionsDefaultLevel) {
    struct Case {
        const char* code;
        int section;
        SummaryKind kind;
        SummaryLevel level;
    };
    // The first character selects the kind, the second the level. A missing, blank or unrecognised
    // second character falls back on the section: "T?" in section 8 gives group3, "C " in section
    // 2 gives page. A valid level wins over that default, as "BG" in section 2 gives report. An
    // unknown kind does not stop the level from being decoded, and section 99 falls back on
    // report.
    const Case cases[] = {
        {"V1", 7, SummaryKind::value, SummaryLevel::group1},
        {"U ", 7, SummaryKind::value_unique, SummaryLevel::report},
        {"C2", 12, SummaryKind::count, SummaryLevel::group2},
        {"T3", 1, SummaryKind::total, SummaryLevel::group3},
        {"AP", 10, SummaryKind::average, SummaryLevel::page},
        {"BG", 2, SummaryKind::largest, SummaryLevel::report},
        {"S", 9, SummaryKind::smallest, SummaryLevel::group2},
        {"T?", 8, SummaryKind::total, SummaryLevel::group3},
        {"T", 4, SummaryKind::total, SummaryLevel::group1},
        {"C ", 11, SummaryKind::count, SummaryLevel::page},
        {"C ", 2, SummaryKind::count, SummaryLevel::page},
        {"v1", 7, SummaryKind::unknown, SummaryLevel::group1},
        {"", 6, SummaryKind::unknown, SummaryLevel::group3},
        {"X3", 0, SummaryKind::unknown, SummaryLevel::group3},
        {"XZ", 99, SummaryKind::unknown, SummaryLevel::report},
    };
    for (const Case& c : cases) {
        std::uint16_t number = summary_number(c.code, c.section);
        EXPECT_EQ(summary_kind(number), c.kind) << c.code << " in " << c.section;
        EXPECT_EQ(summary_level(number), c.level) << c.code << " in " << c.section;
    }
    // Pins the packed form itself: kind 4 in the low byte and level 2 in the high byte, 516 in
    // all.
    EXPECT_EQ(summary_number("T2", 7), 4 + 256 * 2);
}

// A file cut anywhere reads what it holds and says where it stopped.
TEST(ReportDefinitionTest, AShortFileReadsAsFarAsItGoes) {
    const std::string text = sample_report();
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        ReadOutcome outcome;
        ReportDefinition r = read_sample(text.substr(0, cut), sample_fields(), &outcome);
        // Without its final line end the file still holds every item.
        if (cut >= text.size() - 2) {
            EXPECT_TRUE(outcome.complete()) << cut;
            continue;
        }
        // Any shorter cut lacks at least part of the last item, and must be reported as an early
        // end rather than as a bad number, even when it falls inside a number group.
        EXPECT_EQ(outcome.problem, ReadProblem::ended_early) << cut;
    }
    struct Case {
        std::string cut_before;
        std::string where;
        std::size_t placements;
    };
    // Items are named counting from 1. A placement is stored only once it is whole: cutting at
    // "VG", after the second placement's numbers, still leaves one.
    const std::vector<Case> cases = {
        {"Sales by city", "the description", 0}, {"1,1,2\r\n0,0,0", "section 2", 0},
        {"GROUP", "template line 3", 0},         {"245,78", "calculated field 1", 0},
        {"1,6,3,10,10,0,0,7", "placement 2", 1}, {"VG", "placement 2", 1},
        {"2,0,0,1", "group level 1", 5},         {"80,1,1,3", "the report options", 5},
    };
    for (const Case& c : cases) {
        ReadOutcome outcome;
        // If a fragment were not in the sample, find would return npos and the whole text would be
        // read, so the ended_early check below would fail.
        ReportDefinition r =
            read_sample(text.substr(0, text.find(c.cut_before)), sample_fields(), &outcome);
        EXPECT_EQ(outcome.problem, ReadProblem::ended_early) << c.cut_before;
        EXPECT_EQ(outcome.where, c.where) << c.cut_before;
        EXPECT_EQ(r.placements.size(), c.placements) << c.cut_before;
        EXPECT_EQ(outcome.describe(), "ends early, in " + c.where);
    }
}

TEST(ReportDefinitionTest, CountsAndNumbersBeyondTheLimitsStopTheReading) {
    struct Case {
        std::string from, to;
        ReadProblem problem;
        std::string where;
    };
    // The fragments include neighbouring lines so that the search hits the count itself and not
    // the same digits elsewhere. A count over its limit is reported with its value; a bad number
    // only names its item. 256 does not fit a byte of code, and a width may be neither -8 nor 300.
    const std::vector<Case> cases = {
        {"\r\n5\r\n2,4", "\r\n149\r\n2,4", ReadProblem::over_capacity,
         "the number of placements (149)"},
        {"\r\n1\r\n2,0,0,1", "\r\n4\r\n2,0,0,1", ReadProblem::over_capacity,
         "the number of group levels (4)"},
        {"10\r\nPAGE", "1001\r\nPAGE", ReadProblem::over_capacity,
         "the number of template lines (1001)"},
        {"\r\n1\r\ndesigner", "\r\n21\r\ndesigner", ReadProblem::over_capacity,
         "the number of calculated fields (21)"},
        {"245,78,0,3", "256,78,0,3", ReadProblem::bad_number, "calculated field 1"},
        {"2,4,7,8,8,0,0,4", "2,4,7,8,-8,0,0,4", ReadProblem::bad_number, "placement 1"},
        {"2,4,7,8,8,0,0,4", "2,4,7,300,8,0,0,4", ReadProblem::bad_number, "placement 1"},
    };
    for (const Case& c : cases) {
        std::string text = sample_report();
        // Replacing at npos would throw, so a fragment absent from the sample ends the test here
        // with its text in the message.
        ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
        text.replace(text.find(c.from), c.from.size(), c.to);
        ReadOutcome outcome;
        read_sample(text, sample_fields(), &outcome);
        EXPECT_EQ(outcome.problem, c.problem) << c.to;
        EXPECT_EQ(outcome.where, c.where) << c.to;
    }
}

// After the description and twelve empty sections come the counts of template lines, calculated
// fields, placements and groups, given as "none", "-3", an empty line and "abc". Each reads as
// zero and is no error.
TEST(ReportDefinitionTest, NonNumericCountsHoldNothing) {
    ReadOutcome outcome;
    ReportDefinition r = read_sample(with_crlf("x\n"
                                               "0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n"
                                               "0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n0,0,0\n"
                                               "none\n-3\n\nabc\n80,0,0,0\n"),
                                     sample_fields(), &outcome);
    EXPECT_TRUE(outcome.complete()) << outcome.describe();
    EXPECT_EQ(r.template_count(), 0);
    // The three database fields remain, since only calculated ones are counted in the definition.
    EXPECT_EQ(r.field_count(), 3);
    EXPECT_EQ(r.placements.size(), 0u);
    EXPECT_EQ(r.groups.size(), 0u);
    // Getting 80 shows that every unusable count took up exactly its own line, the empty one
    // included; otherwise the options would be read from the wrong place.
    EXPECT_EQ(r.options.report_width, 80);
}

}  // namespace
}  // namespace qb::report

// The report definitions shipped with the demo database read completely against its fields, and
// every placement finds its field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expr/tests/field_defs.h"
#include "report/report_definition.h"
#include "report/tests/sample_reports.h"

namespace qb::report {
namespace {

using expr::testing::make_field;

// The fields of the demo's CUSTOMER database, in file order.
std::vector<FieldDef> customer_fields() {
    // Written out by hand, so a change to the fields of the demo database has to be repeated here.
    return {make_field("CUSTNO", 'N', 5, 0),     make_field("LASTNAME", 'C', 15, 0),
            make_field("FIRSTNAME", 'C', 12, 0), make_field("COMPANY", 'C', 28, 0),
            make_field("ADDRESS", 'C', 25, 0),   make_field("CITY", 'C', 15, 0),
            make_field("STATE", 'C', 2, 0),      make_field("ZIP", 'C', 10, 0),
            make_field("PHONE", 'C', 14, 0),     make_field("SINCE", 'D', 8, 0),
            make_field("BALANCE", 'N', 10, 2),   make_field("ACTIVE", 'L', 1, 0),
            make_field("NOTES", 'M', 10, 0)};
}

// Without QB_SOURCE_DIR the path starts at the current directory. A file that cannot be opened
// gives an empty string, not an error. Binary mode keeps the line ends, so texts can be compared
// byte for byte.
std::string demo_file(const std::string& name) {
    const char* source = std::getenv("QB_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/demo/definitions/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DemoReportsTest, BothDefinitionsReadCompletelyAndFindEveryField) {
    struct Case {
        const char* file;
        std::size_t groups, placements, calculated;
    };
    // The exact counts catch a group, placement or calculated field that gets lost although the
    // reading reports success.
    for (const Case& c : {Case{"CUSTOMER.RPA", 3, 16, 1}, Case{"CUSTOMER.RPB", 0, 3, 0}}) {
        const std::string text = demo_file(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        ReportDefinition report;
        // Made anew for each file, since reading adds calculated fields to the list and those of
        // the first would spoil the count of the second.
        printing::FieldList list = testing::field_list(customer_fields());
        ReadOutcome outcome = read_report_definition(text, &list, &report);
        ASSERT_TRUE(outcome.complete()) << c.file << " " << outcome.describe();
        EXPECT_EQ(report.groups.size(), c.groups) << c.file;
        EXPECT_EQ(report.placements.size(), c.placements) << c.file;
        EXPECT_EQ(list.calculated().size(), c.calculated) << c.file;
        for (const FieldPlacement& p : report.placements) {
            // Fields are numbered from 1, so 0 means that the placement matched none.
            EXPECT_NE(p.field, 0) << c.file << " " << p.design_name;
            EXPECT_GT(p.line, report.section(p.section).start_line)
                << c.file << " " << p.design_name;
            EXPECT_LT(p.line,
                      report.section(p.section).start_line + report.section(p.section).line_count)
                << c.file << " " << p.design_name;
            // Columns count from 1, hence the - 1: column 71 with width 10 ends in column 80 and
            // just fits a width of 80.
            EXPECT_LE(p.column + p.total_width - 1, report.options.report_width) << p.design_name;
        }
    }
}

// make_demo (what tools/demo runs) puts the definitions beside the demo database.
TEST(DemoReportsTest, TheDemoFolderGetsBothDefinitions) {
    std::string folder = (std::filesystem::temp_directory_path() / "qb_demo_XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so the string must be writable and is
    // used as the folder's path from here on.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string command =
        std::string(QB_MAKE_DEMO_PATH) + " " + QB_SOURCE_CSV + " " + folder + "/demo";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"CUSTOMER.RPA", "CUSTOMER.RPB"}) {
        std::ifstream in(folder + "/demo/" + name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), demo_file(name)) << name;
    }
    // The comparisons above do not end the test when they fail, so the folder is removed even if a
    // file differs.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qb::report

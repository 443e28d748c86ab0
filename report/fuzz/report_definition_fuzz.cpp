// Any bytes as a report definition: the reader stops where the text stops making sense, and what
// it kept is within the capacities the engine relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "expr/tests/field_defs.h"
#include "report/report_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qb::expr::testing::make_field;
    const std::vector<qb::FieldDef> fields = {make_field("NAME", 'C', 10, 0),
                                              make_field("CITY", 'C', 8, 0),
                                              make_field("AMOUNT", 'N', 8, 2)};
    qb::report::ReportDefinition report;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qb::report::read_report_definition(text, fields, &report);
    if (report.template_count() > qb::report::kMaxTemplateLines ||
        report.placements.size() > qb::report::kMaxPlacements ||
        report.groups.size() > qb::report::kMaxGroupLevels ||
        report.field_count() > qb::report::kMaxExtendedFields) {
        std::abort();
    }
    for (const qb::report::FieldPlacement& p : report.placements) {
        if (p.field < 0 || p.field > report.field_count()) std::abort();
    }
    return 0;
}

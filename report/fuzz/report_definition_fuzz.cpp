// Any bytes as a report definition: the reader stops where the text stops making sense, what it
// kept is within the capacities the engine relies on, and the engine prints it over a few records
// without reading outside any table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "expr/tests/field_defs.h"
#include "report/report_definition.h"
#include "report/report_engine.h"
#include "report/tests/report_builder.h"
#include "report/tests/sample_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qb::expr::testing::make_field;
    const std::vector<qb::FieldDef> fields = {
        make_field("NAME", 'C', 10, 0), make_field("CITY", 'C', 8, 0),
        make_field("AMOUNT", 'N', 8, 2), make_field("NOTES", 'M', 10, 0)};
    qb::report::ReportDefinition report;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qb::printing::FieldList list = qb::report::testing::field_list(fields);
    qb::report::read_report_definition(text, &list, &report);
    if (report.template_count() > qb::report::kMaxTemplateLines ||
        report.placements.size() > qb::report::kMaxPlacements ||
        report.groups.size() > qb::report::kMaxGroupLevels ||
        report.field_count() > qb::report::kMaxExtendedFields) {
        std::abort();
    }
    for (const qb::report::FieldPlacement& p : report.placements) {
        if (p.field < 0 || p.field > report.field_count()) std::abort();
    }

    qb::report::testing::MemoryPrinter printer;
    printer.records = {{"Ann", "Oslo", "12.5", "         1"},
                       {"Bob", "Oslo", "-3", "          "},
                       {"Cy", "Rome", "7", "         1"}};
    printer.memos["         1"] = std::string("a memo text\r\nwith lines\x8D\nand more\x1A");
    printer.stop_after_lines = 3000;  // a definition may ask for a great many lines
    qb::report::RunSettings settings;
    settings.page_length = 12;
    qb::report::run_report(report, settings, printer);
    return 0;
}

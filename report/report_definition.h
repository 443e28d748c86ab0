// A report definition (DATABASE.RP + letter, written by the report designer) and its reader.
//
// The file is plain text read item by item in this order (definition_items.h: a *line* is the
// text up to the line end, a *number* a free-format item ended by a comma, blank or line end;
// counts are lines holding a number):
//
//   item                      kind                 meaning
//   description               line                 not used when printing
//   sections 1..12            12 x 3 numbers       start_line, print_mode, line_count
//   NT                        line                 number of template lines
//   template lines 1..NT      NT lines             the layout text
//   NC                        line                 calculated fields (0..20)
//   calculated field 1..NC    line (skipped), name line, 3 numbers (type code 67 C, 78 N,
//                             68 D, 76 L; length; decimals), M line, M numbers (the compiled
//                             formula's bytes 0..255), line (skipped)
//   NP                        line                 placements (0..148)
//   placement 1..NP           8 numbers (field, line, column, line_width, total_width,
//                             alignment, decimals, section), format line, summary code line,
//                             the field's name at design time (line)
//   NG                        line                 group levels (0..3)
//   group level 1..NG         4 numbers            break_field, headings_placement,
//                                                  new_page_after, new_page_before
//   options                   4 numbers            report_width, suppress_blank_lines,
//                                                  paginate, spacer_interval
//
// Calculated field k joins the database's fields as field F + k of the extended field list, so
// placements, group fields and totals address it like a database field.  After each placement
// is read its field number is checked against the stored name: when field `field` has another
// name, the first field of that exact name in the extended list takes its place, or 0 (prints
// "!NULL!") when none has it.  A report so survives fields being added, removed or reordered.
//
// A damaged or short file is read as far as it goes: what was read stays in the definition and
// the outcome says where the reading stopped and why.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/calculated_fields.h"
#include "records/database_state.h"

namespace qb::report {

inline constexpr int kSectionCount = 12;
inline constexpr int kMaxCalcFields = printing::kMaxCalculatedFields;
inline constexpr int kMaxPlacements = 148;
inline constexpr int kMaxGroupLevels = 3;
inline constexpr int kWidestLine = 255;  // characters of an output line, at most
inline constexpr int kMaxTemplateLines = 1000;
inline constexpr int kMaxExtendedFields = printing::kMaxListedFields;

// Section numbers.
inline constexpr int kReportTitle = 1;
inline constexpr int kPageHeader = 2;
inline constexpr int kColumnHeadings = 3;
inline constexpr int kDetail = 7;
inline constexpr int kPageFooter = 11;
inline constexpr int kReportSummary = 12;
inline int group_header_section(int level) {
    return level + 3;
}
inline int group_footer_section(int level) {
    return 11 - level;
}

struct ReportSection {
    int start_line = 0;  // the section's marker line among the template lines
    int print_mode = 0;  // 0 absent; section 3: 1 first page only, 2 every page
    int line_count = 0;  // lines including the marker; printable: start_line+1 .. +line_count-1
};

// What a placement prints.  ORDER: the numbers of the in-memory summary code.
enum class SummaryKind : std::uint8_t {
    unknown = 0,
    value = 1,         // V
    value_unique = 2,  // U: blank in the detail when equal to the previous record's
    count = 3,         // C
    total = 4,         // T
    average = 5,       // A
    largest = 6,       // B
    smallest = 7,      // S
};

// The level a summary counts over.  ORDER: the numbers of the in-memory summary code.
enum class SummaryLevel : std::uint8_t { group1 = 1, group2 = 2, group3 = 3, page = 4, report = 5 };

// The summary code as one 16-bit number: kind + 256 x level.  A level character other than
// 1, 2, 3, P or G means the default level of the placement's section.
std::uint16_t summary_number(std::string_view code, int section);
inline SummaryKind summary_kind(std::uint16_t number) {
    int kind = number & 0xFF;
    return kind <= 7 ? static_cast<SummaryKind>(kind) : SummaryKind::unknown;
}
inline SummaryLevel summary_level(std::uint16_t number) {
    return static_cast<SummaryLevel>(number >> 8);
}

enum class Alignment : std::uint8_t { left = 0, centred = 1, right = 2 };

struct FieldPlacement {
    int field = 0;   // 1..148 in the extended field list; 0 prints "!NULL!"
    int line = 0;    // template line
    int column = 0;  // 1-based
    int line_width = 0;
    int total_width = 0;  // wider than line_width: the value wraps onto the following lines
    int alignment = 0;    // Alignment, as stored
    int decimals = 0;
    int section = 0;  // 1..12
    std::string format;
    std::string summary_code;   // two characters: kind letter, level character
    std::string design_name;    // the field's name when the report was designed
    std::uint16_t summary = 0;  // summary_number(summary_code, section)
};

struct GroupLevel {
    int break_field = 0;
    int headings_placement = 0;  // 0 no, 1 column headings after the header, 2 before it
    int new_page_after = 0;
    int new_page_before = 0;
};

struct ReportOptions {
    int report_width = 0;
    int suppress_blank_lines = 0;
    int paginate = 0;
    int spacer_interval = 0;
};

struct ReportDefinition {
    std::string description;
    std::array<ReportSection, kSectionCount + 1> sections{};  // 1-based
    std::vector<std::string> template_lines{""};              // 1-based; [0] unused
    std::vector<FieldPlacement> placements;                   // in file order
    std::vector<GroupLevel> groups;                           // level 1 (outermost) first
    ReportOptions options;
    // The extended field list: [0] unused, 1..F the database's fields, F+1..F+NC the calculated
    // fields.
    std::vector<FieldDef> fields{FieldDef{}};

    int database_field_count = 0;
    int template_count() const { return static_cast<int>(template_lines.size()) - 1; }
    int field_count() const { return static_cast<int>(fields.size()) - 1; }
    const ReportSection& section(int s) const { return sections[static_cast<std::size_t>(s)]; }
};

enum class ReadProblem : std::uint8_t {
    none,
    ended_early,    // the file ends inside an item
    bad_number,     // a formula byte outside 0..255
    over_capacity,  // a count beyond what a definition can hold
};

struct ReadOutcome {
    ReadProblem problem = ReadProblem::none;
    std::string where;  // the item being read when it stopped, e.g. "placement 3"
    bool complete() const { return problem == ReadProblem::none; }
    // One line for the user: "ends early in placement 3", "has too many placements (150)".
    std::string describe() const;
};

// Reads the text of a report definition.  `fields` holds the open database's fields (1..F) and
// receives the calculated fields; the definition gets a copy of the whole list.
ReadOutcome read_report_definition(std::string_view text, printing::FieldList* fields,
                                   ReportDefinition* definition);

}  // namespace qb::report

/*
 * Turns the text of a report definition into a ReportDefinition in one forward pass: description,
 * sections, template lines, calculated fields, placements, group levels, options. The reading
 * functions share one Reader, which holds the position in the text, the label of the part being
 * read and the first problem. Calculated fields go into the caller's field list before the
 * placements, because placements are bound against that list. What was read before a problem stays
 * in the definition, and the outcome names the problem and its place.
 */
#include "report/report_definition.h"

#include <optional>

#include "print/definition_items.h"

namespace qb::report {

namespace {

// The summary level a placement of each section counts over when its code names none.
constexpr SummaryLevel kDefaultLevel[kSectionCount + 1] = {
    SummaryLevel::report,  // (unused)
    SummaryLevel::report, SummaryLevel::page,   SummaryLevel::report, SummaryLevel::group1,
    SummaryLevel::group2, SummaryLevel::group3, SummaryLevel::report, SummaryLevel::group3,
    SummaryLevel::group2, SummaryLevel::group1, SummaryLevel::page,   SummaryLevel::report,
};

// Gives the low byte of a summary number. Only these capitals count; a lower-case letter gives 0
// like any unknown one.
int kind_number(char letter) {
    switch (letter) {
        case 'V':
            return 1;
        case 'U':
            return 2;
        case 'C':
            return 3;
        case 'T':
            return 4;
        case 'A':
            return 5;
        case 'B':
            return 6;
        case 'S':
            return 7;
        default:
            return 0;
    }
}

// Reads the items in order and remembers the first problem; every read after it fails too.
class Reader {
  public:
    explicit Reader(std::string_view text) : items_(text) {}

    const ReadOutcome& outcome() const { return outcome_; }
    bool ok() const { return outcome_.complete(); }
    // Sets the label that goes into the outcome if a read fails, so it has to be called before the
    // part it names is read.
    void at(std::string where) {
        if (ok()) where_ = std::move(where);
    }

    std::optional<std::string> line() {
        std::string item;
        if (!ok()) return std::nullopt;
        if (!items_.line(&item)) return fail_text(ReadProblem::ended_early);
        return item;
    }
    // A number item as a 16-bit value.
    std::optional<int> word() {
        int value = 0;
        if (!ok()) return std::nullopt;
        if (!items_.integer(&value)) return fail(ReadProblem::ended_early);
        return value;
    }
    // A count line, 0..capacity (a negative count holds nothing).
    std::optional<int> count(int capacity) {
        int value = 0;
        if (!ok()) return std::nullopt;
        if (!items_.count(&value)) return fail(ReadProblem::ended_early);
        // An excessive count is refused before any of its items is read, and the value joins the
        // label: 2000 formula bytes against a capacity of 1024 are reported as "calculated field 2
        // (2000)".
        if (value > capacity) {
            where_ += " (" + std::to_string(value) + ")";
            return fail(ReadProblem::over_capacity);
        }
        return value < 0 ? 0 : value;
    }

    // Records the problem with the label current at that moment; later calls leave the first
    // record alone. The empty result lets word() and count() return it directly, as fail_text does
    // for line().
    std::optional<int> fail(ReadProblem problem) {
        if (ok()) outcome_ = {problem, where_};
        return std::nullopt;
    }
    std::optional<std::string> fail_text(ReadProblem problem) {
        fail(problem);
        return std::nullopt;
    }

  private:
    printing::ItemReader items_;
    ReadOutcome outcome_;
    std::string where_;
};

bool read_sections(Reader& in, ReportDefinition& report) {
    for (int s = 1; s <= kSectionCount; ++s) {
        in.at("section " + std::to_string(s));
        std::optional<int> start = in.word(), mode = in.word(), count = in.word();
        // The reads run from left to right and none succeeds after a failure, so a value in the
        // last one proves that the earlier ones hold values too. The other groups of reads that
        // test only their last item rely on the same rule.
        if (!count) return false;
        report.sections[static_cast<std::size_t>(s)] = {*start, *mode, *count};
    }
    return true;
}

bool read_template(Reader& in, ReportDefinition& report) {
    in.at("the number of template lines");
    std::optional<int> count = in.count(kMaxTemplateLines);
    if (!count) return false;
    for (int n = 1; n <= *count; ++n) {
        in.at("template line " + std::to_string(n));
        std::optional<std::string> text = in.line();
        if (!text) return false;
        report.template_lines.push_back(std::move(*text));
    }
    return true;
}

bool read_calc_field(Reader& in, printing::FieldList& list) {
    printing::CalculatedField calc;
    if (!in.line()) return false;  // designer's own line
    std::optional<std::string> name = in.line();
    std::optional<int> type = in.word(), length = in.word(), decimals = in.word();
    if (!decimals) return false;
    calc.name = std::move(*name);
    // The type is stored in the text as a character code: 78 becomes 'N'.
    calc.type = static_cast<char>(*type);
    calc.length = *length;
    calc.decimals = *decimals;
    std::optional<int> size = in.count(kMaxCompiledFormula);
    if (!size) return false;
    // The compiled formula is stored as one number per byte, hence the limits 0 and 255.
    for (int i = 0; i < *size; ++i) {
        std::optional<int> byte = in.word();
        if (!byte) return false;
        if (*byte < 0 || *byte > 255) return !in.fail(ReadProblem::bad_number);
        calc.code.push_back(static_cast<char>(*byte));
    }
    // The field is appended only after this closing line has been read, so a partly read field
    // does not reach the list.
    if (!in.line()) return false;  // designer's own line
    return list.append(std::move(calc)) || !in.fail(ReadProblem::over_capacity);
}

bool read_calc_fields(Reader& in, printing::FieldList& list) {
    in.at("the number of calculated fields");
    std::optional<int> count = in.count(kMaxCalcFields);
    if (!count) return false;
    for (int k = 1; k <= *count; ++k) {
        in.at("calculated field " + std::to_string(k));
        if (!read_calc_field(in, list)) return false;
    }
    return true;
}

bool fits_a_line(int width) {
    return width >= 0 && width <= kWidestLine;
}

bool read_placement(Reader& in, const printing::FieldList& list, ReportDefinition& report) {
    FieldPlacement p;
    // The order of these pointers is the order of the numbers in the text; swapping two of them
    // would put the values into the wrong members.
    int* numbers[] = {&p.field,       &p.line,      &p.column,   &p.line_width,
                      &p.total_width, &p.alignment, &p.decimals, &p.section};
    for (int* number : numbers) {
        std::optional<int> value = in.word();
        if (!value) return false;
        *number = *value;
    }
    // No output line is wider than the channel's 255 characters; a wider or negative width is
    // damage, and taking it would build texts of any size.
    if (!fits_a_line(p.line_width) || !fits_a_line(p.total_width) || !fits_a_line(p.column)) {
        return !in.fail(ReadProblem::bad_number);
    }
    std::optional<std::string> format = in.line(), code = in.line(), name = in.line();
    if (!name) return false;
    p.format = std::move(*format);
    p.summary_code = std::move(*code);
    p.design_name = std::move(*name);
    // Binding needs both the number and the design name, so it waits for the last line item. The
    // result replaces the number that was read.
    p.field = list.bind(p.field, p.design_name);
    // Needs the section read above. That number has had no range check, which summary_number
    // allows for.
    p.summary = summary_number(p.summary_code, p.section);
    report.placements.push_back(std::move(p));
    return true;
}

bool read_placements(Reader& in, const printing::FieldList& list, ReportDefinition& report) {
    in.at("the number of placements");
    std::optional<int> count = in.count(kMaxPlacements);
    if (!count) return false;
    for (int n = 1; n <= *count; ++n) {
        in.at("placement " + std::to_string(n));
        if (!read_placement(in, list, report)) return false;
    }
    return true;
}

bool read_groups(Reader& in, ReportDefinition& report) {
    in.at("the number of group levels");
    std::optional<int> count = in.count(kMaxGroupLevels);
    if (!count) return false;
    for (int level = 1; level <= *count; ++level) {
        in.at("group level " + std::to_string(level));
        std::optional<int> field = in.word(), headings = in.word(), after = in.word(),
                           before = in.word();
        if (!before) return false;
        // A level is added only when all four of its numbers were read.
        report.groups.push_back({*field, *headings, *after, *before});
    }
    return true;
}

bool read_options(Reader& in, ReportDefinition& report) {
    in.at("the report options");
    std::optional<int> width = in.word(), suppress = in.word(), paginate = in.word(),
                       spacer = in.word();
    if (!spacer) return false;
    // Set only when all four numbers were read; otherwise the options stay as the reset definition
    // has them.
    report.options = {*width, *suppress, *paginate, *spacer};
    return true;
}

}  // namespace

// Packs the kind into the low byte and the level into the high byte: "S2" gives 7 + 256 * 2 = 519,
// and "TP" gives 4 + 256 * 4 = 1028.
std::uint16_t summary_number(std::string_view code, int section) {
    int kind = code.empty() ? 0 : kind_number(code[0]);
    int level = 0;
    // A code shorter than two characters is treated as if its second were a blank, which leads to
    // the default branch like any unknown character: "S" in section 11 counts over the page.
    switch (code.size() > 1 ? code[1] : ' ') {
        case '1':
            level = 1;
            break;
        case '2':
            level = 2;
            break;
        case '3':
            level = 3;
            break;
        case 'P':
            level = 4;
            break;
        case 'G':
            level = 5;
            break;
        default:
            // The section may be any number the text held, so it is checked before it indexes the
            // table; outside the range the level is the whole report.
            level = section >= 1 && section <= kSectionCount
                        ? static_cast<int>(kDefaultLevel[section])
                        : static_cast<int>(SummaryLevel::report);
    }
    return static_cast<std::uint16_t>(kind + 256 * level);
}

std::string ReadOutcome::describe() const {
    switch (problem) {
        case ReadProblem::none:
            return "is complete";
        case ReadProblem::ended_early:
            return "ends early, in " + where;
        case ReadProblem::bad_number:
            return "holds a number out of range, in " + where;
        case ReadProblem::over_capacity:
            return "holds too many items, in " + where;
    }
    return "";
}

ReadOutcome read_report_definition(std::string_view text, printing::FieldList* fields,
                                   ReportDefinition* definition) {
    ReportDefinition& report = *definition;
    // Clears what the caller's object held, so a text that ends early cannot leave parts of a
    // previous report behind. The field list is not cleared: calculated fields are added to what
    // it already holds.
    report = ReportDefinition{};
    Reader in(text);
    in.at("the description");
    std::optional<std::string> description = in.line();
    if (description) report.description = std::move(*description);
    // The && chain fixes the reading order, which has to match the order of the parts in the text.
    if (description && read_sections(in, report) && read_template(in, report) &&
        read_calc_fields(in, *fields)) {
        if (read_placements(in, *fields, report) && read_groups(in, report))
            read_options(in, report);
    }
    // The engine's view of the extended field list.
    for (int f = 1; f <= fields->count(); ++f) report.fields.push_back(fields->field(f));
    // This and the copy above run after a failed read too, so the placements that were kept still
    // have their fields beside them.
    report.database_field_count = fields->database_fields();
    return in.outcome();
}

}  // namespace qb::report

#include "report/report_definition.h"

#include <optional>

#include "report/definition_items.h"

namespace qb::report {

namespace {

// The summary level a placement of each section counts over when its code names none.
constexpr SummaryLevel kDefaultLevel[kSectionCount + 1] = {
    SummaryLevel::report,  // (unused)
    SummaryLevel::report, SummaryLevel::page,   SummaryLevel::report, SummaryLevel::group1,
    SummaryLevel::group2, SummaryLevel::group3, SummaryLevel::report, SummaryLevel::group3,
    SummaryLevel::group2, SummaryLevel::group1, SummaryLevel::page,   SummaryLevel::report,
};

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
    void at(std::string where) {
        if (ok()) where_ = std::move(where);
    }

    std::optional<std::string> line() {
        if (!ok()) return std::nullopt;
        std::optional<std::string> item = items_.line();
        if (!item) fail(ReadProblem::ended_early);
        return item;
    }
    std::optional<int> word() {
        if (!ok()) return std::nullopt;
        if (items_.at_end()) return fail(ReadProblem::ended_early);
        std::optional<int> value = items_.word();
        if (!value) fail(ReadProblem::bad_number);
        return value;
    }
    // A count line, 0..capacity (a negative count holds nothing).
    std::optional<int> count(int capacity) {
        std::optional<std::string> text = line();
        if (!text) return std::nullopt;
        std::optional<int> value = count_value(*text);
        if (!value) return fail(ReadProblem::bad_number);
        if (*value > capacity) {
            where_ += " (" + std::to_string(*value) + ")";
            return fail(ReadProblem::over_capacity);
        }
        return *value < 0 ? 0 : *value;
    }

    std::optional<int> fail(ReadProblem problem) {
        if (ok()) outcome_ = {problem, where_};
        return std::nullopt;
    }

  private:
    DefinitionItems items_;
    ReadOutcome outcome_;
    std::string where_;
};

bool read_sections(Reader& in, ReportDefinition& report) {
    for (int s = 1; s <= kSectionCount; ++s) {
        in.at("section " + std::to_string(s));
        std::optional<int> start = in.word(), mode = in.word(), count = in.word();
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

bool read_calc_field(Reader& in, ReportDefinition& report) {
    CalcField calc;
    if (!in.line()) return false;  // designer's own line
    std::optional<std::string> name = in.line();
    std::optional<int> type = in.word(), length = in.word(), decimals = in.word();
    if (!decimals) return false;
    calc.def.name.assign(*name);
    calc.def.type = static_cast<char>(*type);
    calc.def.width = static_cast<std::uint8_t>(*length);
    calc.def.decimals = static_cast<std::uint8_t>(*decimals);
    std::optional<int> size = in.count(kMaxCompiledFormula);
    if (!size) return false;
    for (int i = 0; i < *size; ++i) {
        std::optional<int> byte = in.word();
        if (!byte) return false;
        if (*byte < 0 || *byte > 255) return !in.fail(ReadProblem::bad_number);
        calc.code.push_back(static_cast<char>(*byte));
    }
    if (!in.line()) return false;  // designer's own line
    report.fields.push_back(calc.def);
    report.calc_fields.push_back(std::move(calc));
    return true;
}

bool read_calc_fields(Reader& in, ReportDefinition& report) {
    in.at("the number of calculated fields");
    std::optional<int> count = in.count(kMaxCalcFields);
    if (!count) return false;
    if (report.database_field_count + *count > kMaxExtendedFields) {
        return !in.fail(ReadProblem::over_capacity);
    }
    for (int k = 1; k <= *count; ++k) {
        in.at("calculated field " + std::to_string(k));
        if (!read_calc_field(in, report)) return false;
    }
    return true;
}

// The placement's field number, checked against the name it was designed with.
int checked_field(const ReportDefinition& report, int field, const std::string& name) {
    if (field >= 1 && field <= report.field_count() &&
        report.fields[static_cast<std::size_t>(field)].name.view() == name) {
        return field;
    }
    for (int f = 1; f <= report.field_count(); ++f) {
        if (report.fields[static_cast<std::size_t>(f)].name.view() == name) return f;
    }
    return 0;
}

bool read_placement(Reader& in, ReportDefinition& report) {
    FieldPlacement p;
    int* numbers[] = {&p.field,       &p.line,      &p.column,   &p.line_width,
                      &p.total_width, &p.alignment, &p.decimals, &p.section};
    for (int* number : numbers) {
        std::optional<int> value = in.word();
        if (!value) return false;
        *number = *value;
    }
    std::optional<std::string> format = in.line(), code = in.line(), name = in.line();
    if (!name) return false;
    p.format = std::move(*format);
    p.summary_code = std::move(*code);
    p.design_name = std::move(*name);
    p.field = checked_field(report, p.field, p.design_name);
    p.summary = summary_number(p.summary_code, p.section);
    report.placements.push_back(std::move(p));
    return true;
}

bool read_placements(Reader& in, ReportDefinition& report) {
    in.at("the number of placements");
    std::optional<int> count = in.count(kMaxPlacements);
    if (!count) return false;
    for (int n = 1; n <= *count; ++n) {
        in.at("placement " + std::to_string(n));
        if (!read_placement(in, report)) return false;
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
        report.groups.push_back({*field, *headings, *after, *before});
    }
    return true;
}

bool read_options(Reader& in, ReportDefinition& report) {
    in.at("the report options");
    std::optional<int> width = in.word(), suppress = in.word(), paginate = in.word(),
                       spacer = in.word();
    if (!spacer) return false;
    report.options = {*width, *suppress, *paginate, *spacer};
    return true;
}

}  // namespace

std::uint16_t summary_number(std::string_view code, int section) {
    int kind = code.empty() ? 0 : kind_number(code[0]);
    int level = 0;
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

ReadOutcome read_report_definition(std::string_view text, std::span<const FieldDef> database_fields,
                                   ReportDefinition* definition) {
    ReportDefinition& report = *definition;
    report = ReportDefinition{};
    Reader in(text);
    std::size_t usable = std::min<std::size_t>(database_fields.size(), kMaxExtendedFields);
    report.fields.insert(report.fields.end(), database_fields.begin(),
                         database_fields.begin() + static_cast<std::ptrdiff_t>(usable));
    report.database_field_count = static_cast<int>(usable);

    in.at("the description");
    std::optional<std::string> description = in.line();
    if (description) report.description = std::move(*description);
    if (description && read_sections(in, report) && read_template(in, report) &&
        read_calc_fields(in, report) && read_placements(in, report) && read_groups(in, report)) {
        read_options(in, report);
    }
    return in.outcome();
}

}  // namespace qb::report

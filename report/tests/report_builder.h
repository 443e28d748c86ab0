// Report definitions built in memory for the engine's tests, and a printer that keeps every
// output line, so a test compares the whole printed text.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "expr/number_text.h"
#include "report/report_definition.h"
#include "report/report_engine.h"

namespace qb::report::testing {

// Sections are added in any order; each gets a marker line and its own lines at the end of the
// template.  Placements are given by section and row within it (1 = the first printable line).
class ReportBuilder {
  public:
    explicit ReportBuilder(const std::vector<FieldDef>& fields) {
        report_.fields.insert(report_.fields.end(), fields.begin(), fields.end());
        report_.database_field_count = static_cast<int>(fields.size());
        report_.options = {80, 0, 1, 0};
    }

    ReportBuilder& section(int s, const std::vector<std::string>& lines, int mode = 1) {
        ReportSection& sec = report_.sections[static_cast<std::size_t>(s)];
        report_.template_lines.push_back("#" + std::to_string(s));
        sec.start_line = report_.template_count();
        sec.print_mode = mode;
        sec.line_count = static_cast<int>(lines.size()) + 1;
        for (const std::string& line : lines) report_.template_lines.push_back(line);
        return *this;
    }

    struct Place {
        int field = 0;
        int width = 0;
        std::string code = "V ";
        int alignment = 0;
        int decimals = 0;
        std::string format;
        int total_width = 0;  // 0: the same as width
    };
    ReportBuilder& place(int s, int row, int column, const Place& what) {
        FieldPlacement p;
        p.field = what.field;
        p.line = report_.section(s).start_line + row;
        p.column = column;
        p.line_width = what.width;
        p.total_width = what.total_width != 0 ? what.total_width : what.width;
        p.alignment = what.alignment;
        p.decimals = what.decimals;
        p.section = s;
        p.format = what.format;
        p.summary_code = what.code;
        p.summary = summary_number(what.code, s);
        report_.placements.push_back(p);
        return *this;
    }

    ReportBuilder& group(int field, int headings = 0, int after = 0, int before = 0) {
        report_.groups.push_back({field, headings, after, before});
        return *this;
    }
    ReportBuilder& options(int width, int suppress, int paginate, int spacer) {
        report_.options = {width, suppress, paginate, spacer};
        return *this;
    }

    const ReportDefinition& report() const { return report_; }

  private:
    ReportDefinition report_;
};

// Prints into memory: every output line as it was written (the left margin included), a page
// end as "<FF>".
class MemoryPrinter : public ReportPrinter {
  public:
    std::vector<std::vector<std::string>> records;  // values of fields 1..F, per record
    std::map<std::string, std::string> memos;       // by block number
    std::function<void(std::vector<std::string>*)> calculate;
    int esc_after_records = -1;  // Esc waiting after this many records
    int stop_after_lines = -1;   // Esc after this many output lines
    std::vector<std::string> lines;
    int data_errors = 0;
    bool waited_at_end = false;

    bool next_record(std::vector<std::string>* values, std::uint16_t* number) override {
        if (next_ == records.size() || static_cast<int>(next_) == esc_after_records) return false;
        const std::vector<std::string>& record = records[next_++];
        for (std::size_t f = 0; f < record.size(); ++f) (*values)[f + 1] = record[f];
        *number = static_cast<std::uint16_t>(next_);
        return true;
    }
    void evaluate_calculated_fields(std::vector<std::string>* values) override {
        if (calculate) calculate(values);
    }
    std::string memo_text(std::string_view block) override { return memos[std::string(block)]; }

    // Numbers with their decimals right-justified, other values cut or padded.
    std::string format_value(std::string_view value, const FieldPlacement& p, char type) override {
        if (value.find_first_not_of(' ') == std::string_view::npos) return std::string(value);
        std::string text =
            type == 'N' ? expr::rounding_text(expr::leading_number(value).value_or(0), p.decimals)
                        : std::string(value);
        const std::size_t width = static_cast<std::size_t>(p.total_width);
        if (type == 'N' && text.size() < width) return std::string(width - text.size(), ' ') + text;
        text.resize(width, ' ');
        return text;
    }
    // Only the page code "!P" outside placed values: the page number with a leading blank
    // written over the code.
    std::string fill_line_codes(std::string_view line, std::string_view value_marks,
                                int page_number, int width) override {
        std::string text(line.substr(0, static_cast<std::size_t>(width)));
        std::size_t code = text.find("!P");
        while (code != std::string::npos && code < value_marks.size() && value_marks[code] != ' ')
            code = text.find("!P", code + 1);
        if (code != std::string::npos) {
            text.replace(code, 2, "  ");
            std::string number = " " + std::to_string(page_number);
            text.replace(code, std::min(number.size(), text.size() - code), number);
        }
        return text;
    }

    void output_text(std::string_view text) override { pending_ += text; }
    void output_line(std::string_view text) override {
        lines.push_back(pending_ + std::string(text));
        pending_.clear();
    }
    void end_of_page(int* page_line, int* page_number) override {
        lines.push_back("<FF>");
        *page_line = 1;
        ++*page_number;
    }
    bool keyboard_stops(bool*) override {
        return stop_after_lines >= 0 && static_cast<int>(lines.size()) >= stop_after_lines;
    }
    void show_data_error() override { ++data_errors; }
    void wait_at_end() override { waited_at_end = true; }

  private:
    std::size_t next_ = 0;
    std::string pending_;
};

}  // namespace qb::report::testing

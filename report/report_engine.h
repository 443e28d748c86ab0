// The report print engine: one print run of a report definition over the records of a range.
//
// For every record it evaluates the calculated fields, detects group breaks, prints the group
// footers (with the values of the group's last record) and headers, accumulates the summaries
// and prints the detail section, paginating with page footers and headers.  At the end it prints
// the final footers, the report summary and the last page footer.
//
// The engine knows nothing of screens, files or the file manager: it reads records, formats
// values, writes lines and asks about the keyboard through a ReportPrinter, so that it runs in
// memory in tests as it runs in the program.
//
// Run lifecycle:
//   waiting    no record printed yet; an empty range ends here and prints nothing at all
//   printing   the first record started the report (page headings); each record prints its
//              footers, headers and detail; pages break after any output line
//   ending     the range is exhausted (or Esc was waiting between records): final footers,
//              summary, page footer, last page end
//   stopped    Esc (or the main-menu key) after an output line: nothing more is printed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_definition.h"

namespace qb::report {

enum class Destination : int { screen = 0, printer = 1, file = 2 };

// What the engine needs from the program around it.
class ReportPrinter {
  public:
    virtual ~ReportPrinter() = default;

    // The next record of the range: fills values[1..F] (the database fields in their text form)
    // and its record number.  False when the range is finished or Esc was waiting.
    virtual bool next_record(std::vector<std::string>* values, std::uint16_t* record_number) = 0;
    // Fills values[F+1..F+NC] from the calculated fields' formulas; errors are shown and the run
    // goes on.
    virtual void evaluate_calculated_fields(std::vector<std::string>* values) = 0;
    // The text of the memo whose block number is `block` (empty when it cannot be read).
    virtual std::string memo_text(std::string_view block) = 0;

    // The printable text of a value (numbers, dates, case codes), `total_width` wide.
    virtual std::string format_value(std::string_view value, const FieldPlacement& placement,
                                     char type) = 0;
    // Date, page and time codes filled in, cut to `width`, printer codes replaced; the characters
    // that `value_marks` marks (not blank) are placed values, whose "!" starts no code.
    virtual std::string fill_line_codes(std::string_view line, std::string_view value_marks,
                                        int page_number, int width) = 0;

    // The output channel.
    virtual void output_text(std::string_view text) = 0;
    virtual void output_line(std::string_view text) = 0;
    // Ends the page and starts the next: page_number + 1, page_line = 1.
    virtual void end_of_page(int* page_line, int* page_number) = 0;

    // The keyboard check after every output line; true stops the run at once.
    virtual bool keyboard_stops(bool* single_step) = 0;

    // The progress box for the printer and a file, and the record being printed.
    virtual void show_progress() {}
    virtual void show_record_number(std::uint16_t /*record_number*/) {}
    // A placement whose summary kind is unknown.
    virtual void show_data_error() {}
    // The screen's wait before the last page footer.
    virtual void wait_at_end() {}
};

struct RunSettings {
    Destination destination = Destination::file;
    int page_length = 0;  // 0 = no paging
    int left_margin = 0;
};

enum class RunOutcome : std::uint8_t {
    empty,     // the range held no record: nothing was printed
    finished,  // the report was printed to its end
    stopped,   // stopped by a key after an output line
};

// Prints the report; the caller opened the output before and finishes it after.
RunOutcome run_report(const ReportDefinition& report, const RunSettings& settings,
                      ReportPrinter& printer);

}  // namespace qb::report

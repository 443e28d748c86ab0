// The report engine's printer in the program: records from the range, values and lines through
// the printing services, the output channel, the keyboard and the progress screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/range_selection.h"
#include "print/calculated_fields.h"
#include "report/report_engine.h"

namespace qb::report {

class SessionPrinter final : public ReportPrinter {
  public:
    // Called with the output open; list and range must outlive the printer.
    SessionPrinter(const printing::FieldList& list, db::RangeState& range, Destination destination)
        : list_(list), range_(range), to_screen_(destination == Destination::screen) {}

    bool next_record(std::vector<std::string>* values, std::uint16_t* record_number) override;
    void evaluate_calculated_fields(std::vector<std::string>* values) override;
    std::string memo_text(std::string_view block) override;
    std::string format_value(std::string_view value, const FieldPlacement& placement,
                             char type) override;
    std::string fill_line_codes(std::string_view line, std::string_view value_marks,
                                int page_number, int width) override;
    void output_text(std::string_view text) override;
    void output_line(std::string_view text) override;
    void end_of_page(int* page_line, int* page_number) override;
    bool keyboard_stops(bool* single_step) override;
    void show_progress() override;
    void show_record_number(std::uint16_t record_number) override;
    void show_data_error() override;
    void wait_at_end() override;

  private:
    const printing::FieldList& list_;
    db::RangeState& range_;
    bool to_screen_;
};

}  // namespace qb::report

/*
 * Lays labels side by side into row lines and sends them to the output, which must already be
 * open. print_labels builds the labels from records pulled through a callback, test_pattern from
 * the definition alone, and both pass them through row_lines and output_row. The helpers that send
 * lines add one to the shared page_line for each, so a line sent without them would go uncounted
 * here.
 */
#include "label/label_run.h"

#include "framework/main_menu_return.h"
#include "platform/session.h"
#include "print/line_codes.h"
#include "print/output.h"
#include "print/print_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/prompts.h"

namespace qb::label {
namespace {

using printing::output;

// Row lines are output with the margin, the line codes filled in (cut to the row line's own
// length; never in the placed values `value_marks` marks) and trailing blanks and control
// characters removed.
void output_row_line(const std::string& line, std::string_view value_marks) {
    int margin = platform::session().printing.left_margin;
    std::string text = printing::fill_line_codes(
        line,
        printing::LineCodeContext{output().page_number, static_cast<int>(line.size()),
                                  output().destination == printing::kScreen},
        value_marks);
    // The cast matters: where char is signed, a code page character such as 0x82 would compare as
    // -126 and be trimmed as if it were a control character.
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    text.resize(end);
    // The margin goes in last, so that the positions in value_marks still match the line and the
    // line codes are not filled to a wider length.
    if (margin > 0) text.insert(0, static_cast<std::size_t>(margin), ' ');
    printing::output_line(text);
    ++output().page_line;
}

void output_empty_lines(int count) {
    for (int i = 0; i < count; ++i) {
        printing::output_line("");
        ++output().page_line;
    }
}

void output_row(const std::vector<std::string>& lines,
                const std::vector<std::string>& value_marks = {}) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        output_row_line(lines[i], i < value_marks.size() ? value_marks[i] : std::string_view());
}

// Column 18 is the blank that ends "Printing Record : ", so the leading blank keeps the number
// apart. The four trailing blanks wipe a longer number: " 7    " covers the six columns of "
// 12345", the most a 16-bit number needs.
void show_record_number(std::uint16_t record) {
    ui::set_colour(ui::screen_normal());
    ui::print_at(6, 18, " " + std::to_string(record) + "    ");
}

}  // namespace

// Also run over the value marks, so text and marks get the same indent and gaps and stay column
// for column alike. left_column must be at least 1, as the indent is cast to an unsigned size.
std::vector<std::string> row_lines(const LabelDefinition& d,
                                   const std::vector<LabelLines>& labels) {
    std::vector<std::string> rows(static_cast<std::size_t>(d.label_lines),
                                  std::string(static_cast<std::size_t>(d.left_column - 1), ' '));
    for (std::size_t slot = 0; slot < labels.size(); ++slot) {
        for (std::size_t i = 0; i < rows.size() && i < labels[slot].size(); ++i) {
            rows[i] += labels[slot][i];
            // Compares with the labels across, not the labels present, so a short last row ends in
            // a gap; output_row_line trims it.
            if (static_cast<int>(slot) + 1 < d.labels_across) {
                rows[i].append(static_cast<std::size_t>(d.label_gap), ' ');
            }
        }
    }
    return rows;
}

void print_labels(const LabelDefinition& d, const printing::FieldList& fields,
                  const NextRecord& next_record) {
    const bool to_screen = output().destination == printing::kScreen;
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    if (!to_screen) {
        ui::titled_screen("P r i n t i n g    L a b e l s");
        ui::print_at(6, 1, "Printing Record : ");
    }
    bool single_step = to_screen;
    const printing::FormatTables& tables = printing::session_tables();
    int rows_on_page = 0;
    // The copy to place next, kept across rows along with values and record. With 2 copies and 3
    // across, the rows hold records 1 1 2, then 2 3 3; a record is fetched only when this is 1.
    int copy = 1;
    bool exhausted = false;
    std::vector<std::string> values;
    std::uint16_t record = 0;
    while (!exhausted) {
        std::vector<LabelLines> labels;
        std::vector<LabelLines> label_marks;
        for (int slot = 1; slot <= d.labels_across; ++slot) {
            if (copy == 1 && !next_record(&values, &record)) {
                exhausted = true;
                break;
            }
            copy = copy >= d.copies ? 1 : copy + 1;
            if (!to_screen) show_record_number(record);
            // The marks grow in step with the labels, so one slot number fits both lists.
            labels.push_back(build_label(d, fields, values, tables, &label_marks.emplace_back()));
        }
        // A row the records ran out before holds no label: it is not printed (a blank row of
        // labels would waste stock), whatever the number across.
        if (exhausted && labels.empty()) break;
        output_row(row_lines(d, labels), row_lines(d, label_marks));
        if (d.rows_per_page != 0) {
            // With 3 rows a page, rows 1 and 2 are followed by the gap and row 3 by the page end.
            if (++rows_on_page >= d.rows_per_page) {
                rows_on_page = 0;
                printing::end_of_page();
                // Unpaged output (page length 0) has no page end: the rows keep their gap instead
                // of running into each other.
                if (platform::session().printing.page_length == 0) output_empty_lines(d.row_gap);
            } else {
                output_empty_lines(d.row_gap);
            }
        } else {
            output_empty_lines(d.row_gap);
        }
        printing::check_keyboard(&single_step, "Single row of labels   ", true);
        if (output().single_sheets) printing::sheet_pause();
    }
    if (to_screen) {
        ui::set_colour(ui::screen_highlight());
        ui::locate(25, 20);
        ui::press_enter();
    }
}

TestOutcome test_pattern(const LabelDefinition& d) {
    bool tested = false;
    for (;;) {
        ui::titled_screen("T e s t  L a b e l s");
        ui::set_colour(ui::screen_normal());
        ui::print_at(6, 1, "Do you want to output a test pattern ");
        char answer = ui::ask_yes_no("N");
        if (answer == ui::kAnswerEscape) return TestOutcome::back;
        if (answer == ui::kAnswerNo) break;
        tested = true;
        std::vector<LabelLines> labels(static_cast<std::size_t>(d.labels_across),
                                       build_test_label(d));
        std::vector<std::string> rows = row_lines(d, labels);
        // Two rows show the gap between them; a page of one row has no such gap, so one row is
        // sent without it.
        int times = d.rows_per_page == 1 ? 1 : 2;
        for (int i = 0; i < times; ++i) {
            output_row(rows);
            if (d.rows_per_page != 1) output_empty_lines(d.row_gap);
        }
        // The page is ended even when the pattern did not fill it, so the next pattern or the
        // labels start on a new one.
        if (d.rows_per_page != 0) printing::end_of_page();
        printing::print_sent_output();
    }
    if (!tested) return TestOutcome::print;
    ui::titled_screen("T e s t  L a b e l s");
    ui::locate(25, 1);
    ui::key_legend("F10", "Continue  ");
    ui::key_legend("Esc", "Abort");
    for (;;) {
        std::string key = ui::read_key();
        if (ui::is_escape(key) || ui::is_main_menu_key(key)) {
            printing::finish_output();
            framework::return_to_main_menu();
        }
        if (ui::is_f10(key)) return TestOutcome::print;
    }
}

}  // namespace qb::label

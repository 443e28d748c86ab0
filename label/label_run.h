// Printing labels: rows of labels across, each record repeated as its copies, rows down the page
// with the gaps and page ends of the definition, the keyboard check after every row; and the
// test pattern offered before printing to the printer.
//
// Lifecycle of one run: the output is open (print/output.h) -> test pattern (printer only) ->
// print_labels -> finish_output by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "label/label_definition.h"
#include "label/label_layout.h"

namespace qb::label {

// Fills the values of the next record of the range (calculated fields included) and its
// number; false when the range is finished.
using NextRecord = std::function<bool(std::vector<std::string>* values, std::uint16_t* record)>;

// Prints every record of the range.  For the screen it ends with "Press Enter to Continue".
void print_labels(const LabelDefinition& definition, const printing::FieldList& fields,
                  const NextRecord& next_record);

enum class TestOutcome { print, back };

// "Do you want to output a test pattern": Y prints a row of test labels (twice, or once when a
// page holds one row) and asks again; N prints (after the F10 / Esc box when a test was made;
// Esc there leaves for the main menu); Esc at the question goes back to the destination.
TestOutcome test_pattern(const LabelDefinition& definition);

// The row lines of labels side by side: `left_column` - 1 blanks, then each label's line and the
// gap between labels.
std::vector<std::string> row_lines(const LabelDefinition& definition,
                                   const std::vector<LabelLines>& labels);

}  // namespace qb::label

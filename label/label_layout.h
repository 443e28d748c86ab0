// One label from the current record's values: the template lines, each placement's value
// formatted, aligned and written over them, floating placements closing up behind the text
// before them, empty lines moved to the bottom.  And the test label that shows where each
// placement lies.
#pragma once

#include <string>
#include <vector>

#include "label/label_definition.h"
#include "print/calculated_fields.h"
#include "print/value_format.h"

namespace qb::label {

using LabelLines = std::vector<std::string>;

// values[field] for every field of `fields` (values[0] is "!NULL!").  `value_marks`, when given,
// gets one line per label line marking (not blank) the characters that are placed values, for
// printing::fill_line_codes.
LabelLines build_label(const LabelDefinition& definition, const printing::FieldList& fields,
                       const std::vector<std::string>& values, const printing::FormatTables& tables,
                       LabelLines* value_marks = nullptr);

// Placement p (1-based, in order) shows as `width` copies of the digit p mod 10.
LabelLines build_test_label(const LabelDefinition& definition);

// The value as a placement of this alignment shows it in `width` columns (floating as left).
std::string aligned(std::string_view text, int alignment, int width);

// Moves lines of blanks only (all but the last line are looked at, from the bottom up) to the
// bottom, so an empty address line leaves no gap.  `value_marks` (when given) moves with them.
void close_up_empty_lines(LabelLines* lines, LabelLines* value_marks = nullptr);

}  // namespace qb::label

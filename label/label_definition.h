// Label definitions: one file per letter A to Z next to the database (CUSTOMER.LBA), written by
// the label designer.  Items are lines and numbers as in every definition file
// (print/definition_items.h), in this order:
//
//   1  description                                   line (not used when printing)
//   2  layout: placements NP, label width, label lines NL, labels across, gap between labels,
//      empty lines between rows, first column, rows per page (0 = continuous), copies
//                                                    9 numbers
//   3  NC, the number of calculated fields           line
//   4  each calculated field: name (line); length, type as a character code, decimals
//      (3 numbers); a skipped line; M (line); M numbers, the compiled formula's bytes; a skipped
//      line
//   5  each placement: line, column, field, alignment (0 left, 1 centred, 2 right, 3 floating),
//      width, decimals (6 numbers); format (line); the field's name at design time (line)
//   6  NL template lines: the first character's code minus 33 is the number of leading blanks,
//      the rest of the line follows; an empty line stays empty
//
// Calculated field k becomes field F + k of the extended field list; a placement's field number
// is re-bound by its stored name (0 when the name is gone, which prints "!NULL!").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print/calculated_fields.h"

namespace qb::label {

enum Alignment : int { kLeft = 0, kCentred = 1, kRight = 2, kFloating = 3 };

struct LabelPlacement {
    int line = 0;  // 1..NL
    int column = 1;
    int field = 0;
    int alignment = kLeft;
    int width = 0;
    int decimals = 0;
    std::string format;
    std::string name;
};

struct LabelDefinition {
    std::string description;
    int label_width = 0;
    int label_lines = 0;
    int labels_across = 1;
    int label_gap = 0;
    int row_gap = 0;
    int left_column = 1;
    int rows_per_page = 0;
    int copies = 1;
    std::vector<LabelPlacement> placements;   // in order of line, then column
    std::vector<std::string> template_lines;  // NL lines, leading blanks restored
};

// Limits a file cannot pass: a label is at most 255 wide and 255 lines high, a row at most 255
// labels across.
inline constexpr int kMaxPlacements = 148;
inline constexpr int kMaxLabelSize = 255;

enum class LabelReadStatus { ok, short_file };

// Reads the file's bytes; calculated fields are appended to `fields`.  A file that ends early
// keeps what was read and says so; values out of range are brought into range (copies 0 is 1).
LabelReadStatus read_label_definition(std::string_view bytes, printing::FieldList* fields,
                                      LabelDefinition* definition);

}  // namespace qb::label

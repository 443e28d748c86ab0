// Input forms: the pages of literal text and the positions where field values are shown and
// edited on the record screen.  A form comes from name.IF + the session's form letter (written
// by the form designer) or, without one, is built from the field table.
//
// name.IFx, read item by item (view/definition_items.h):
//   line     description
//   line     k, the number of calculated fields; each becomes field number field count + j:
//              line name; numbers width, type letter code, decimals; line the formula as typed;
//              line m, then m numbers 0..255 (the compiled formula); line unused
//   number   p, the number of input positions (at most 128), in cursor order; each:
//              eight numbers page, row, column, field number, display width, input width, two
//              unused; line a label; line the field name (when the numbered field has another
//              name the field is looked up by name; no such field gives 0: the position is left
//              out of the cursor order)
//   number   the number of pages, 1..7; each 22 lines, one per screen row: the first character
//            is the start column + 32 ("!" = column 1), the rest the literal text
//   numbers  seven display numbers of the designer, then three lines (read past, not used)
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::view {

inline constexpr int kFormRows = 22;
inline constexpr int kMaxFormPages = 7;
inline constexpr int kMaxFormPositions = 128;
// Calculated fields that fit beside the data fields in the field numbering.
inline constexpr int kMaxCalculatedFields = 2 * kMaxFields;

struct FormPosition {
    int page = 1;  // 1-based
    int row = 1;
    int column = 1;
    int field = 0;  // 0: the field is gone, the position is passed over
    int display_width = 1;
    int input_width = 1;
};

struct CalculatedField {
    FieldDef definition;
    std::string formula_text;
    std::string code;  // compiled formula bytes
};

using FormPage = std::array<std::string, kFormRows>;  // each row: column + 32, then the text

struct InputForm {
    std::vector<FormPage> pages;  // 1 to 7
    std::vector<FormPosition> positions;
    std::vector<CalculatedField> calculated;  // field numbers field count + 1 ...
};

struct FormReading {
    InputForm form;
    bool damaged = false;  // the file broke off or held an unusable item: the default form
};

// The form built from the field table: each data field on its own rows from row 1 of page 1,
// labelled with its number and name; a new page when the next field does not fit.
InputForm default_form(const DatabaseState& database);
FormReading read_form(std::string_view text, const DatabaseState& database);

// The column where the default form shows a field's value, and the rows a value of `width`
// cells takes from there (it runs on across the right edge into the next rows).
inline constexpr int kDefaultValueColumn = 26;
int default_rows_for(int width);

// The literal text of one form row and the column it starts at (an empty row gives "").
int row_column(std::string_view row);
std::string_view row_text(std::string_view row);

}  // namespace qb::view

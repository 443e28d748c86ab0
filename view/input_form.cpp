/*
 * Turns a form definition text into pages and positions, or builds a plain form from the field
 * table when the text cannot be used. The reader takes the items strictly in file order through
 * one DefinitionItems; its loops stop when that has failed and its state decides at the end, so a
 * broken text is given up as a whole. Both ways of making a form use the same row format, in which
 * the first character carries the start column.
 */
#include "view/input_form.h"

#include <cstdio>

#include "ui/text.h"
#include "view/definition_items.h"

namespace qb::view {

namespace {

constexpr char kColumnBase = 32;
constexpr int kScreenColumns = 80;

std::string empty_row() {
    return std::string(1, kColumnBase + 1);
}

// Each row starts with the column mark alone, so a row that is never filled reads as column 1 with
// no text.
FormPage empty_page() {
    FormPage page;
    page.fill(empty_row());
    return page;
}

// A date is shown with two separators between its parts, so its 8 stored digits need 10 cells.
int display_width_of(const FieldDef& field) {
    return field.type == 'D' ? 10 : field.width;
}

// The result 0 for an unknown name is also the field number of a position that is passed over, so
// callers can store it directly.
int field_by_name(std::string_view name, const DatabaseState& database) {
    const std::string wanted = upper(trim_trailing(name));
    for (int i = 1; i <= database.field_count && i <= kMaxFields; ++i) {
        if (database.fields[i].name == wanted) return i;
    }
    return 0;
}

CalculatedField read_calculated(DefinitionItems& items) {
    CalculatedField field;
    field.definition.name = upper(trim_trailing(items.line())).substr(0, 10);
    field.definition.width = static_cast<std::uint8_t>(items.whole_number(1, 255));
    const int type = items.whole_number(0, 255);
    // The type comes as a character code, for example 67 for C. Memo (77) is not among the letters
    // allowed here, so it damages the file.
    if (std::string_view("CNDL").find(static_cast<char>(type)) == std::string_view::npos)
        items.fail();
    field.definition.type = static_cast<char>(type);
    field.definition.decimals = static_cast<std::uint8_t>(items.whole_number(0, 255));
    field.formula_text = items.line();
    const int count = items.count_line(0, kMaxCompiledFormula);
    // Testing ok() each time ends the loop at the first bad item instead of running on to the
    // count the file claimed.
    for (int i = 0; i < count && items.ok(); ++i) {
        field.code.push_back(static_cast<char>(items.whole_number(0, 255)));
    }
    items.line();  // unused
    return field;
}

FormPosition read_position(DefinitionItems& items, const DatabaseState& database, int field_total) {
    FormPosition position;
    position.page = items.whole_number(1, kMaxFormPages);
    position.row = items.whole_number(1, kFormRows);
    position.column = items.whole_number(1, kScreenColumns);
    position.field = items.whole_number(0, 32767);
    position.display_width = items.whole_number(1, 255);
    position.input_width = items.whole_number(1, 255);
    // These numbers go unused but must be consumed, or the label and name after them would be read
    // from the wrong place.
    items.number();
    items.number();
    items.line();  // the label: the page rows already show it
    const std::string name = upper(trim_trailing(items.line()));
    // With 5 data and 2 calculated fields, number 8 becomes 0 here and is not looked up by name; 6
    // and 7 stay as they are, since only data fields are compared by name below.
    if (position.field > field_total) position.field = 0;
    if (position.field >= 1 && position.field <= database.field_count &&
        !(database.fields[position.field].name == name)) {
        position.field = field_by_name(name, database);
    }
    return position;
}

}  // namespace

// The value starts after 25 cells. Width 55 ends exactly at column 80 and takes (80 + 79) / 80 = 1
// row; width 56 takes (81 + 79) / 80 = 2.
int default_rows_for(int width) {
    const int cells = kDefaultValueColumn - 1 + width;
    return (cells + kScreenColumns - 1) / kScreenColumns;
}

int row_column(std::string_view row) {
    if (row.empty()) return 1;
    // The cast keeps bytes above 127 from turning negative where char is signed.
    const int column = static_cast<unsigned char>(row[0]) - kColumnBase;
    return column < 1 ? 1 : column;
}

// The result is a view into the caller's row and lives no longer than that row.
std::string_view row_text(std::string_view row) {
    return row.empty() ? row : row.substr(1);
}

InputForm default_form(const DatabaseState& database) {
    InputForm form;
    form.pages.push_back(empty_page());
    int row = 1;
    for (int i = 1; i <= database.field_count && i <= kMaxFields; ++i) {
        const FieldDef& field = database.fields[i];
        const int width = display_width_of(field);
        const int rows = default_rows_for(width);
        // A value is not split between pages: one needing 2 rows still fits at row 21, but at row
        // 22 it would reach row 23 and goes to a new page.
        if (row + rows - 1 > kFormRows) {
            form.pages.push_back(empty_page());
            row = 1;
        }
        char label[40];
        // Number, blank, padded name and colon make 24 characters, which leaves column 25 blank
        // before the value in column 26.
        std::snprintf(label, sizeof label, "%4d %-18s:", i, field.name.str().c_str());
        form.pages.back()[static_cast<std::size_t>(row - 1)] = empty_row() + label;
        form.positions.push_back(
            {static_cast<int>(form.pages.size()), row, kDefaultValueColumn, i, width, width});
        row += rows;
    }
    return form;
}

FormReading read_form(std::string_view text, const DatabaseState& database) {
    FormReading reading;
    InputForm& form = reading.form;
    DefinitionItems items(text);
    items.line();  // description
    const int calculated = items.count_line(0, kMaxCalculatedFields);
    for (int j = 0; j < calculated && items.ok(); ++j)
        form.calculated.push_back(read_calculated(items));
    const int field_total = database.field_count + calculated;
    const int positions = items.whole_number(0, kMaxFormPositions);
    for (int p = 0; p < positions && items.ok(); ++p) {
        form.positions.push_back(read_position(items, database, field_total));
    }
    const int pages = items.whole_number(1, kMaxFormPages);
    for (int p = 0; p < pages && items.ok(); ++p) {
        FormPage page = empty_page();
        for (std::string& row : page) {
            row = items.line();
            // An empty line has no start column character, so it gets the mark for column 1.
            if (row.empty()) row = empty_row();
        }
        form.pages.push_back(page);
    }
    // The designer's display numbers and texts follow; nothing here needs them, so a file that
    // ends before them is still a whole form.
    for (const FormPosition& position : form.positions) {
        // The page count follows the positions in the file, so this can only be checked now: page
        // 3 passes read_position but damages a form of two pages.
        if (position.page > static_cast<int>(form.pages.size())) items.fail();
    }
    if (!items.ok()) reading = {default_form(database), true};
    return reading;
}

}  // namespace qb::view

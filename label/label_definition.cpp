/*
 * Turns the bytes of a label definition into a LabelDefinition with bounded numbers and sorted
 * placements. One ItemReader moves through the items in file order, and each stage runs only while
 * everything before it could be read. Calculated fields must join the field list before the
 * placements are read, since placements are bound to that list by name. After a short read the
 * normalising steps still run, so the caller gets a usable definition either way.
 */
#include "label/label_definition.h"

#include <algorithm>

#include "print/definition_items.h"

namespace qb::label {
namespace {

using printing::ItemReader;

int clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

// Stops at the first number that cannot be read: targets before it are already set, the later ones
// keep their old values.
bool read_integers(ItemReader& items, std::initializer_list<int*> into) {
    for (int* value : into) {
        if (!items.integer(value)) return false;
    }
    return true;
}

bool read_calculated_field(ItemReader& items, printing::CalculatedField* field) {
    std::string skipped;
    int type = 0, length = 0;
    // The length comes before the type in the file, and the type is a character code, so 78 means
    // 'N'.
    if (!items.line(&field->name) || !read_integers(items, {&length, &type, &field->decimals}) ||
        !items.line(&skipped)) {
        return false;
    }
    field->length = length;
    field->type = static_cast<char>(type);
    int code_length = 0;
    if (!items.count(&code_length)) return false;
    field->code.clear();
    for (int i = 0; i < code_length; ++i) {
        int byte = 0;
        if (!items.integer(&byte)) return false;
        // Only the low 8 bits count, so 300 would be stored as 44.
        field->code += static_cast<char>(byte & 0xFF);
    }
    return items.line(&skipped);
}

bool read_placement(ItemReader& items, LabelPlacement* p) {
    return read_integers(
               items, {&p->line, &p->column, &p->field, &p->alignment, &p->width, &p->decimals}) &&
           items.line(&p->format) && items.line(&p->name);
}

// The first character tells how many blanks the line starts with ("!" none, '"' one, ...).
std::string template_line(std::string_view stored) {
    if (stored.empty()) return "";
    // '%' has code 37, so "%ZIP" becomes four blanks and ZIP. The unsigned cast keeps codes above
    // 127 positive, and a blank, code 32, gives -1, which is raised to 0.
    int blanks = clamp(static_cast<unsigned char>(stored[0]) - 33, 0, kMaxLabelSize);
    return std::string(static_cast<std::size_t>(blanks), ' ') + std::string(stored.substr(1));
}

void bring_into_range(LabelDefinition* d) {
    d->label_width = clamp(d->label_width, 0, kMaxLabelSize);
    d->label_lines = clamp(d->label_lines, 0, kMaxLabelSize);
    d->labels_across = clamp(d->labels_across, 1, kMaxLabelSize);
    d->label_gap = clamp(d->label_gap, 0, kMaxLabelSize);
    d->row_gap = clamp(d->row_gap, 0, kMaxLabelSize);
    d->left_column = clamp(d->left_column, 1, kMaxLabelSize);
    d->rows_per_page = std::max(d->rows_per_page, 0);
    if (d->copies < 1) d->copies = 1;
}

}  // namespace

LabelReadStatus read_label_definition(std::string_view bytes, printing::FieldList* fields,
                                      LabelDefinition* d) {
    ItemReader items(bytes);
    int placement_count = 0, calculated_count = 0;
    bool complete = items.line(&d->description) &&
                    read_integers(items, {&placement_count, &d->label_width, &d->label_lines,
                                          &d->labels_across, &d->label_gap, &d->row_gap,
                                          &d->left_column, &d->rows_per_page, &d->copies}) &&
                    items.count(&calculated_count);
    // Needed after a broken header too: a negative label_lines would turn into a huge size in the
    // resize below.
    bring_into_range(d);
    placement_count = clamp(placement_count, 0, kMaxPlacements);
    calculated_count = clamp(calculated_count, 0, printing::kMaxCalculatedFields);
    for (int k = 0; complete && k < calculated_count; ++k) {
        printing::CalculatedField field;
        complete = read_calculated_field(items, &field);
        // A calculated field that breaks off midway is dropped, not appended half filled.
        if (complete) fields->append(std::move(field));
    }
    for (int p = 0; complete && p < placement_count; ++p) {
        LabelPlacement placement;
        complete = read_placement(items, &placement);
        if (!complete) break;
        placement.field = fields->bind(placement.field, placement.name);
        placement.width = clamp(placement.width, 0, kMaxLabelSize);
        // Column 256 is allowed: it lies just past the widest label, so a placement beyond the
        // edge is not pulled onto the last column.
        placement.column = clamp(placement.column, 1, kMaxLabelSize + 1);
        d->placements.push_back(std::move(placement));
    }
    for (int line = 0; complete && line < d->label_lines; ++line) {
        std::string stored;
        complete = items.line(&stored);
        if (complete) d->template_lines.push_back(template_line(stored));
    }
    // Lines the file did not deliver become empty ones, so the template has label_lines entries
    // even after a short read.
    d->template_lines.resize(static_cast<std::size_t>(d->label_lines));
    // A floating placement finds the next placement on its line by this order.
    std::stable_sort(d->placements.begin(), d->placements.end(),
                     [](const LabelPlacement& a, const LabelPlacement& b) {
                         // Placements with the same line and column keep their file order through
                         // the stable sort, so the later one is also handled later.
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return complete ? LabelReadStatus::ok : LabelReadStatus::short_file;
}

}  // namespace qb::label

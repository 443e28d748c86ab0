/*
 * Lays out one label as text lines of exactly the declared width. build_label starts from the
 * template, formats each placement's value and writes it over the template in the order the
 * definition was sorted, then moves empty lines to the bottom. A second set of lines of the same
 * shape records which characters came from values and goes through the same moves.
 * build_test_label takes the same path with digits in place of values.
 */
#include "label/label_layout.h"

#include <algorithm>
#include <cmath>

namespace qb::label {
namespace {

std::string_view trim_left(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trim_right(std::string_view text) {
    std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Cuts or pads to exactly width characters. The width must not be negative, since the cast would
// make it huge.
std::string fitted(std::string_view text, int width) {
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

bool all_blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

LabelLines template_of(const LabelDefinition& d) {
    LabelLines lines;
    for (const std::string& line : d.template_lines) lines.push_back(fitted(line, d.label_width));
    return lines;
}

// Writes text over the line from 1-based column `column`, never past the line's end.
void write_over(std::string* line, int column, std::string_view text) {
    if (column < 1) column = 1;
    std::size_t at = static_cast<std::size_t>(column - 1);
    if (at >= line->size()) return;
    // On a line of 10, "ABCDE" at column 8 is cut to "ABC". Replacing equal lengths keeps the
    // line's width unchanged.
    std::size_t length = std::min(text.size(), line->size() - at);
    line->replace(at, length, text.substr(0, length));
}

// The first character 127 of a line holds the line open; it prints as a blank.
void clear_keep_marks(LabelLines* lines) {
    for (std::string& line : *lines) {
        std::size_t mark = line.find('\x7f');
        if (mark != std::string::npos) line[mark] = ' ';
    }
}

}  // namespace

// Text that is too long loses its start when right-aligned and its end otherwise: "12345" in width
// 3 gives "345" right-aligned, "123" in the other cases.
std::string aligned(std::string_view text, int alignment, int width) {
    if (alignment == kRight) {
        std::string_view kept = trim_right(text);
        if (static_cast<int>(kept.size()) >= width) {
            return std::string(kept.substr(kept.size() - static_cast<std::size_t>(width)));
        }
        return std::string(static_cast<std::size_t>(width) - kept.size(), ' ') + std::string(kept);
    }
    if (alignment == kCentred) {
        std::string_view kept = trim_right(trim_left(text));
        if (static_cast<int>(kept.size()) >= width)
            return std::string(kept.substr(0, static_cast<std::size_t>(width)));
        // The text starts at position (w - length + 1) / 2, halves rounded up.
        int start =
            static_cast<int>(std::floor((width - static_cast<int>(kept.size()) + 1) / 2.0 + 0.5));
        // In width 10 a text of 3 starts at column 4, with 3 blanks before it and 4 after; a text
        // of 4 also starts at 4, with 3 on each side.
        std::string out(static_cast<std::size_t>(width), ' ');
        write_over(&out, start, kept);
        return out;
    }
    return fitted(trim_left(text), width);
}

// Works from the bottom up, so the lines below are already closed up and one rotation sends an
// empty line to the end while the others keep their order. A, empty, empty, B becomes A, empty, B,
// empty and then A, B, empty, empty. Marks move along only if they have as many lines.
void close_up_empty_lines(LabelLines* lines, LabelLines* value_marks) {
    for (int i = static_cast<int>(lines->size()) - 2; i >= 0; --i) {
        if (!all_blank((*lines)[static_cast<std::size_t>(i)])) continue;
        std::rotate(lines->begin() + i, lines->begin() + i + 1, lines->end());
        if (value_marks != nullptr && value_marks->size() == lines->size()) {
            std::rotate(value_marks->begin() + i, value_marks->begin() + i + 1, value_marks->end());
        }
    }
}

LabelLines build_label(const LabelDefinition& d, const printing::FieldList& fields,
                       const std::vector<std::string>& values, const printing::FormatTables& tables,
                       LabelLines* value_marks) {
    LabelLines lines = template_of(d);
    LabelLines marks;
    for (const std::string& line : lines) marks.emplace_back(line.size(), ' ');
    const std::vector<LabelPlacement>& placements = d.placements;
    int next_working_column = 0;  // set by a floating placement for the one after it
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const LabelPlacement& p = placements[i];
        int working_column = next_working_column > 0 ? next_working_column : p.column;
        // The moved column serves one placement only. It is set only when the next placement is on
        // the same line, so it cannot leak into another line.
        next_working_column = 0;
        if (p.line < 1 || p.line > d.label_lines) continue;
        std::string& line = lines[static_cast<std::size_t>(p.line - 1)];
        std::size_t value_length = 0;  // the value's part of text, the moved literal after it
        std::string_view value;
        // A field number outside the list leaves the value empty instead of reading past the
        // values.
        if (p.field >= 0 && static_cast<std::size_t>(p.field) < values.size())
            value = values[p.field];
        printing::ValueSpec spec{fields.type_of(p.field), p.width, p.decimals, p.format};
        std::string text = printing::format_label_value(value, spec, tables);
        bool next_on_line = i + 1 < placements.size() && placements[i + 1].line == p.line;
        int limit = next_on_line ? placements[i + 1].column : d.label_width;
        // A floating field that would overlap the next placement or run past the label falls
        // through to plain left alignment, and nothing behind it moves.
        if (p.alignment == kFloating && p.column + p.width <= limit) {
            // The literal text between this field and the next moves up behind the value.
            int end = next_on_line ? limit : d.label_width + 1;
            std::string literal;
            for (int c = std::max(p.column + p.width, 1);
                 c < end && c <= static_cast<int>(line.size()); ++c) {
                literal += line[static_cast<std::size_t>(c - 1)];
                line[static_cast<std::size_t>(c - 1)] = ' ';
            }
            text = std::string(trim_right(aligned(text, kLeft, p.width)));
            value_length = text.size();
            text += literal;
            // With "Ann" in column 1, width 14, and the next field at 16, the blank in column 15
            // is the literal: the text is "Ann ", 4 long, and the next field moves to column 5. A
            // blank result counts as 0, so the next field takes over this one's place.
            int length = all_blank(text) ? 0 : static_cast<int>(text.size());
            if (next_on_line) next_working_column = working_column + length;
        } else {
            text = aligned(text, p.alignment == kFloating ? kLeft : p.alignment, p.width);
            value_length = text.size();
        }
        write_over(&line, working_column, text);
        // Marks the value with 'v' and the moved literal with blanks, so "Ann " is marked "vvv ".
        // Without floating, the padding of the field counts as value too.
        write_over(&marks[static_cast<std::size_t>(p.line - 1)], working_column,
                   std::string(value_length, 'v') + std::string(text.size() - value_length, ' '));
    }
    close_up_empty_lines(&lines, &marks);
    if (value_marks != nullptr) *value_marks = std::move(marks);
    // Must come after closing up: character 127 is not a blank, and that is what keeps its
    // otherwise empty line in place.
    clear_keep_marks(&lines);
    return lines;
}

// Floating placements stay at their own columns here, since there is no value whose length could
// move the next one.
LabelLines build_test_label(const LabelDefinition& d) {
    LabelLines lines = template_of(d);
    for (std::size_t i = 0; i < d.placements.size(); ++i) {
        const LabelPlacement& p = d.placements[i];
        if (p.line < 1 || p.line > d.label_lines) continue;
        // Numbers the placements by their sorted order with the last digit only, so the tenth
        // shows as 0 and the eleventh as 1 again.
        char digit = static_cast<char>('0' + (i + 1) % 10);
        write_over(&lines[static_cast<std::size_t>(p.line - 1)], p.column,
                   std::string(static_cast<std::size_t>(p.width), digit));
    }
    close_up_empty_lines(&lines);
    return lines;
}

}  // namespace qb::label

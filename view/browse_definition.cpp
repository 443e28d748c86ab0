/*
 * Turns the text of a browse definition into a column list and back, and builds and measures such
 * lists. Reading goes line by line: one helper cuts off a line, another splits it into numbers,
 * and the reader checks the values' ranges before it keeps a column. Damage is reported by a flag
 * in the result. The default list is filled first and gets its start positions in a second pass.
 * Nothing is kept between calls, and no file is opened here.
 */
#include "view/browse_definition.h"

#include <algorithm>
#include <charconv>

namespace qb::view {

namespace {

constexpr std::string_view kDescription = "Default Browse definition";

// The next line (without CR LF) from *rest; false at the end.
bool next_line(std::string_view* rest, std::string_view* line) {
    if (rest->empty()) return false;
    std::size_t end = rest->find('\n');
    if (end == std::string_view::npos) end = rest->size();
    *line = rest->substr(0, end);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    // A last line without LF has end equal to the size: for "ab", end + 1 is 3, and the min cuts
    // it to 2.
    rest->remove_prefix(std::min(end + 1, rest->size()));
    return true;
}

// Whole numbers separated by blanks; false when anything else stands in the line.
bool numbers_of(std::string_view line, std::vector<int>* numbers) {
    numbers->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        int value = 0;
        const auto [end, error] =
            std::from_chars(line.data() + i, line.data() + line.size(), value);
        if (error != std::errc() || end == line.data() + i) return false;
        numbers->push_back(value);
        i = static_cast<std::size_t>(end - line.data());
        // Refuses "12x", while "1 -2 1 1" gives four numbers. A blank line gives none and still
        // returns true, so callers check the size.
        if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    }
    return true;
}

}  // namespace

BrowseReading read_browse(std::string_view text) {
    BrowseReading reading;
    // Set first, so that each early return reports damage. Columns read up to that point stay in
    // the definition, so the flag has to be looked at before the columns.
    reading.damaged = true;
    std::string_view rest = text;
    std::string_view line;
    std::vector<int> numbers;
    if (!next_line(&rest, &line)) return reading;  // the description
    if (!next_line(&rest, &line) || !numbers_of(line, &numbers) || numbers.size() != 1) {
        return reading;
    }
    const int count = numbers[0];
    if (count < 1 || count > kMaxBrowseColumns) return reading;
    for (int c = 0; c < count; ++c) {
        if (!next_line(&rest, &line) || !numbers_of(line, &numbers) || numbers.size() != 4) {
            return reading;
        }
        const BrowseColumn column{numbers[0], numbers[1], numbers[2], numbers[3]};
        if (column.start < 1 || column.full < 1 || column.full > kMaxFullWidth ||
            column.window < 1 || column.window > kMaxWindowWidth ||
            (column.field < 1 && column.field != kRecordNumberColumn &&
             column.field != kMarkedColumn)) {
            return reading;
        }
        reading.definition.columns.push_back(column);
    }
    while (next_line(&rest, &line)) {
        if (!line.empty()) return reading;  // more than the columns it announced
    }
    reading.damaged = false;
    return reading;
}

std::string write_browse(const BrowseDefinition& definition) {
    std::string text(kDescription);
    text += "\r\n" + std::to_string(definition.columns.size()) + "\r\n";
    for (const BrowseColumn& c : definition.columns) {
        // The order must match the one read_browse takes: the default Marked column is written as
        // "1 -2 1 1".
        text += std::to_string(c.start) + " " + std::to_string(c.field) + " " +
                std::to_string(c.full) + " " + std::to_string(c.window) + "\r\n";
    }
    return text;
}

int column_width(const FieldDef& field) {
    return field.type == 'D' ? 10 : std::clamp<int>(field.width, 1, kMaxFullWidth);
}

BrowseDefinition default_browse(const std::vector<FieldDef>& fields) {
    BrowseDefinition definition;
    definition.columns.push_back({1, kMarkedColumn, 1, 1});
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i].type == 'M') continue;
        if (static_cast<int>(definition.columns.size()) >= kMaxBrowseColumns) break;
        const int full = column_width(fields[i]);
        // A field 200 wide gets full width 200 and window 78. The start of 1 is a placeholder
        // until lay_out runs.
        definition.columns.push_back(
            {1, static_cast<int>(i), full, std::min(full, kMaxWindowWidth)});
    }
    lay_out(&definition);
    return definition;
}

void lay_out(BrowseDefinition* definition) {
    int start = 1;
    for (BrowseColumn& c : definition->columns) {
        c.start = start;
        // Windows of 1, 10 and 5 start at 1, 4 and 16.
        start += c.window + 2;
    }
}

int lines_per_row(const BrowseDefinition& definition) {
    int lines = 1;
    for (const BrowseColumn& c : definition.columns) {
        // Full 200 in a window of 78 is 277 / 78 = 3 lines. The inner max prevents a division by
        // zero.
        lines = std::max(lines, (c.full + c.window - 1) / std::max(c.window, 1));
    }
    return lines;
}

bool column_valid(const BrowseColumn& column, int field_count) {
    return column.field == kRecordNumberColumn || column.field == kMarkedColumn ||
           (column.field >= 1 && column.field <= field_count);
}

}  // namespace qb::view

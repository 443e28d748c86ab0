/*
 * Turns search criteria into the text lines of a saved-search file and back, and tells whether
 * such criteria fit a given database. Writing and reading follow the same line order, so a change
 * to one needs the matching change in the other. Reading reports no error: it cuts, clamps or
 * zeroes what it cannot use and still hands back criteria, so the fit check has to come before a
 * run. That check walks a compiled formula record by record, or compares table rows with the field
 * table.
 */
#include "search/saved_search.h"

#include <algorithm>
#include <vector>

#include "expr/number_text.h"
#include "expr/opcodes.h"
#include "expr/side_file_form.h"

namespace qb::search {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Splits into lines ended by CR LF (a bare LF ends one too); a last line without an end counts.
std::vector<std::string_view> lines_of(std::string_view bytes) {
    // The views point into bytes, so that buffer must outlive them. "a\r\nb" gives "a" and "b";
    // "a\r\n" gives just "a", since nothing is left after the line feed; empty input gives no
    // lines.
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// A number item: blanks around it are allowed; anything that does not read as a whole number in
// the 16-bit range becomes 0.
int number_item(std::string_view text) {
    const std::optional<double> value = expr::leading_number(text);
    // The range test comes first because converting a double that does not fit a long is
    // undefined; written as a negation, it turns away NaN too. The round trip through long then
    // catches fractions: 2.5 becomes 2, which differs, so the result is 0.
    if (!value || !(*value >= -32768 && *value <= 32767) ||
        *value != static_cast<double>(static_cast<long>(*value))) {
        return 0;
    }
    return static_cast<int>(*value);
}

// Gives at least one item, even for an empty line; a comma at the end adds an empty item.
std::vector<std::string_view> comma_items(std::string_view line) {
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t comma = line.find(',');
        items.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) return items;
        line.remove_prefix(comma + 1);
    }
}

std::string trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

// The bytes line: as many byte items as it holds, up to the count; an item that is not a byte
// value becomes 0.
std::string compiled_bytes(std::string_view line, int count) {
    std::string code;
    for (std::string_view item : comma_items(line)) {
        if (static_cast<int>(code.size()) >= count) break;
        // Blank items do not count as bytes, so the blank after the last comma adds nothing. With
        // count 3, "1, 300, 7, " gives the bytes 1, 0 and 7.
        if (trimmed(item).empty()) continue;
        const int value = number_item(item);
        code.push_back(static_cast<char>(value >= 0 && value <= 255 ? value : 0));
    }
    return code;
}

// Walks a compiled formula's records; false when one is cut short or a byte is no op code.
bool field_references_fit(std::string_view code, const DatabaseState& database) {
    std::size_t at = 0;
    while (at < code.size()) {
        const auto byte = static_cast<std::uint8_t>(code[at]);
        switch (byte) {
            case expr::op::kFalse:
            case expr::op::kTrue:
                at += 1;
                break;
            case expr::op::kText: {
                const std::size_t end = code.find('\0', at + 1);
                if (end == std::string_view::npos) return false;
                at = end + 1;
                break;
            }
            case expr::op::kNumber:
                at += expr::kNumberRecordSize;
                break;
            case expr::op::kDate:
                at += expr::kDateRecordSize;
                break;
            case expr::op::kField: {
                if (at + expr::kFieldRecordSize > code.size()) return false;
                const char type = code[at + 1];
                const int number = static_cast<std::uint8_t>(code[at + 3]);
                // The bounds are tested before the field table is indexed. Field numbers start at
                // 1, and kMaxFields limits the index whatever field_count says.
                if (number < 1 || number > database.field_count || number > kMaxFields ||
                    database.fields[number].type != type) {
                    return false;
                }
                at += expr::kFieldRecordSize;
                break;
            }
            case expr::op::kCall:
                at += 2;
                break;
            default:
                if (expr::find_operator(byte) == nullptr) return false;
                at += 1;
                break;
        }
    }
    // A fixed-size step may run past the end; the loop then stops and this comparison fails. A
    // lone call byte moves at to 2 in a code of length 1, so the answer is false.
    return at == code.size();
}

}  // namespace

std::string print_form(long number) {
    return (number < 0 ? "" : " ") + std::to_string(number) + " ";
}

std::string write_saved_search(const SearchCriteria& criteria) {
    std::string out = criteria.description + std::string(kLineEnd);
    out += print_form(static_cast<int>(criteria.type)) + std::string(kLineEnd);
    if (criteria.type == SearchType::equation) {
        out += criteria.formula_text + std::string(kLineEnd);
        const expr::SideFileLines form = expr::encode_side_file_form(criteria.compiled);
        out += form.count + std::string(kLineEnd) + form.bytes + std::string(kLineEnd);
        return out;
    }
    // The clamped count is both written and looped over, so the count line agrees with the row
    // lines after it and no index leaves the rows.
    const int rows = std::clamp(criteria.rows_in_use, 0, kMaxRows);
    out += print_form(rows) + std::string(kLineEnd);
    for (int i = 0; i < rows; ++i) {
        const ConditionRow& row = criteria.rows[static_cast<std::size_t>(i)];
        out += std::to_string(row.field) + "," + std::to_string(row.op) + "," +
               std::to_string(row.connector) + std::string(kLineEnd);
        out +=
            row.field_name + "," + row.op_text + "," + row.connector_text + std::string(kLineEnd);
        out += row.value + std::string(kLineEnd);
    }
    return out;
}

SearchCriteria read_saved_search(std::string_view bytes) {
    SearchCriteria criteria;
    const std::vector<std::string_view> lines = lines_of(bytes);
    // Lines count from 0 here. One past the end reads as empty, so a file cut short needs no test
    // at each use.
    const auto line = [&](std::size_t n) {
        return n < lines.size() ? lines[n] : std::string_view();
    };
    criteria.description = std::string(line(0).substr(0, kMaxDescription));
    criteria.type = number_item(line(1)) == 1 ? SearchType::equation : SearchType::table;
    if (criteria.type == SearchType::equation) {
        criteria.formula_text = std::string(line(2).substr(0, kMaxFormula));
        const int count = std::max(number_item(line(3)), 0);
        criteria.compiled = compiled_bytes(line(4), count);
        // A count the bytes do not reach leaves an unusable formula: fits_database refuses it.
        if (static_cast<int>(criteria.compiled.size()) != count) criteria.compiled.clear();
        return criteria;
    }
    const int rows = std::clamp(number_item(line(2)), 0, kMaxRows);
    int read = 0;
    for (int i = 0; i < rows; ++i) {
        const std::size_t first = 3 + 3 * static_cast<std::size_t>(i);
        if (first >= lines.size()) break;
        ConditionRow& row = criteria.rows[static_cast<std::size_t>(i)];
        const std::vector<std::string_view> numbers = comma_items(line(first));
        const std::vector<std::string_view> names = comma_items(line(first + 1));
        const auto item = [](const std::vector<std::string_view>& items, std::size_t n) {
            return n < items.size() ? items[n] : std::string_view();
        };
        row.field = number_item(item(numbers, 0));
        row.op = number_item(item(numbers, 1));
        row.connector =
            number_item(item(numbers, 2)) == kConnectorAnd ? kConnectorAnd : kConnectorOr;
        // Trimmed before the cut so that leading blanks do not use up the ten characters, and
        // after it because the cut can leave a blank at the end: "ABCDEFGHI JK" becomes "ABCDEFGHI
        // ", then "ABCDEFGHI".
        row.field_name = trimmed(trimmed(item(names, 0)).substr(0, 10));
        row.op_text = trimmed(trimmed(item(names, 1)).substr(0, 2));
        row.connector_text = row.connector == kConnectorAnd ? "AND" : "OR";
        row.value = std::string(line(first + 2));
        read = i + 1;
    }
    criteria.rows_in_use = std::max(read, 1);
    return criteria;
}

bool fits_database(const SearchCriteria& criteria, const DatabaseState& database) {
    if (criteria.type == SearchType::equation) {
        return !criteria.compiled.empty() && field_references_fit(criteria.compiled, database);
    }
    for (int i = 0; i < criteria.rows_in_use && i < kMaxRows; ++i) {
        const ConditionRow& row = criteria.rows[static_cast<std::size_t>(i)];
        // Field 0 and numbers with a class type are not looked up in the field table, so their
        // names are not compared.
        if (row.field == 0 || class_type(row.field) != 0) continue;
        if (row.field < 1 || row.field > database.field_count || row.field > kMaxFields ||
            database.fields[row.field].name.view() != row.field_name) {
            return false;
        }
    }
    return true;
}

}  // namespace qb::search

/*
 * Turns field-list text into a checked field table and back again. parse_field_list cuts the text
 * into entries and parts, refuses what it cannot read, and hands the finished table to
 * structure_error, which holds the rules on names, widths, decimals and record length. Errors
 * travel as message text, and an empty string means success, so a caller tests the message before
 * using the fields. field_list_text does the reverse, and a table that passes structure_error
 * reads back the same.
 */
#include "utility/field_list.h"

#include <charconv>
#include <set>

#include "records/cp437_text.h"

namespace qb::utility {

namespace {

// '\r' counts as a blank because entries are cut at '\n' alone, so text with CRLF line ends leaves
// one behind each entry. The result is a view of the caller's characters.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The end of the text closes the last part just as a separator does, so at least one part comes
// back, and neighbouring separators give an empty one: "A,,B" yields "A", "" and "B".
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Four characters cannot overflow an int. A minus sign is accepted, so the caller must test the
// range; "12x" fails because the conversion stops before the end.
bool parse_number(std::string_view text, int* out) {
    if (text.empty() || text.size() > 4) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc() && end == text.data() + text.size();
}

std::string field_label(std::size_t number, const FieldDef& f) {
    return "field " + std::to_string(number) + " (" + std::string(f.name.view()) + ")";
}

}  // namespace

// Lower-case letters are refused, so a name must be raised first, as parse_field_list does.
bool is_field_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxFieldName) return false;
    if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
    for (char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

int implied_width(char type) {
    switch (type) {
        case 'D':
            return 8;
        case 'L':
            return 1;
        case 'M':
            return 10;
        default:
            return 0;
    }
}

std::string structure_error(const std::vector<FieldDef>& fields) {
    if (fields.empty()) return "a database needs at least one field";
    if (fields.size() > kMaxFields)
        return std::to_string(fields.size()) + " fields: at most " + std::to_string(kMaxFields);
    std::set<std::string> names;
    int length = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const std::string label = field_label(i + 1, f);
        if (!is_field_name(f.name.view()))
            return label + ": a field name is 1 to 10 letters, digits or _, a letter first";
        // insert reports false for a name already in the set. Plain comparison is enough, as
        // is_field_name has let only capitals through.
        if (!names.insert(std::string(f.name.view())).second)
            return label + ": the name is used twice";
        const int width = f.width;
        switch (f.type) {
            case 'C':
                if (width < 1 || width > kMaxCharacterWidth)
                    return label + ": width " + std::to_string(width) + " is outside 1..254 for C";
                if (f.decimals != 0) return label + ": only N fields have decimals";
                break;
            case 'N':
                if (width < 1 || width > kMaxNumericWidth)
                    return label + ": width " + std::to_string(width) + " is outside 1..19 for N";
                // The point and one digit before it take two places: width 5 allows 3 decimals, as
                // in 9.999. The test for decimals above 0 lets a width of 1 through, where width -
                // 2 is -1.
                if (f.decimals > 0 && f.decimals > width - 2)
                    return label + ": " + std::to_string(f.decimals) +
                           " decimals need a width of " + std::to_string(f.decimals + 2) +
                           " or more";
                break;
            case 'D':
            case 'L':
            case 'M':
                if (width != implied_width(f.type))
                    return label + ": a " + std::string(1, f.type) + " field is " +
                           std::to_string(implied_width(f.type)) + " wide";
                if (f.decimals != 0) return label + ": only N fields have decimals";
                break;
            default:
                return label + ": type must be C, N, D, L or M";
        }
        length += width;
    }
    // The limit itself is allowed: fifteen C fields of 254 make 3810 and pass, a sixteenth makes
    // 4064 and is refused.
    if (length > kMaxRecordLength)
        return "record length " + std::to_string(length) + " is above " +
               std::to_string(kMaxRecordLength);
    return {};
}

FieldListResult parse_field_list(std::string_view text) {
    FieldListResult result;
    std::size_t number = 0;
    for (std::string_view entry : split(text, ";\n")) {
        entry = trim(entry);
        if (entry.empty()) continue;
        // Blank entries are not counted, so in "A,D;;B,L" the field B is number 2, the same number
        // structure_error would give it.
        ++number;
        const std::string where = "field " + std::to_string(number);
        if (number > kMaxFields) {
            result.error = "more than " + std::to_string(kMaxFields) + " fields";
            return result;
        }
        std::vector<std::string_view> parts = split(entry, ",");
        for (std::string_view& p : parts) p = trim(p);
        if (parts.size() < 2 || parts.size() > 4) {
            result.error = where + ": write NAME,TYPE[,WIDTH[,DECIMALS]]";
            return result;
        }
        const std::string name = qb::upper(std::string(parts[0]));
        if (!is_field_name(name)) {
            result.error = where + " \"" + std::string(parts[0]) +
                           "\": a field name is 1 to 10 letters, digits or _, a letter first";
            return result;
        }
        FieldDef f;
        f.name = name;
        if (parts[1].size() != 1) {
            result.error = where + " (" + name + "): type must be C, N, D, L or M";
            return result;
        }
        f.type = qb::upper(parts[1][0]);
        // The implied width stands unless the text gives one. An unknown type gets 0 and passes
        // the width test below, so that structure_error can name the type as the error.
        int width = implied_width(f.type);
        int decimals = 0;
        if (parts.size() >= 3 && !parse_number(parts[2], &width)) {
            result.error = where + " (" + name + "): the width is not a number";
            return result;
        }
        if (parts.size() == 4 && !parse_number(parts[3], &decimals)) {
            result.error = where + " (" + name + "): the decimals are not a number";
            return result;
        }
        if (width == 0 && (f.type == 'C' || f.type == 'N')) {
            result.error =
                where + " (" + name + "): a " + std::string(1, f.type) + " field needs a width";
            return result;
        }
        // This must come before the casts: 266 would otherwise wrap to 10 in a byte and pass as a
        // valid width.
        if (width < 0 || width > 255 || decimals < 0 || decimals > 255) {
            result.error = where + " (" + name + "): width or decimals outside 0..255";
            return result;
        }
        f.width = static_cast<std::uint8_t>(width);
        f.decimals = static_cast<std::uint8_t>(decimals);
        result.fields.push_back(f);
    }
    result.error = structure_error(result.fields);
    if (!result.error.empty()) result.fields.clear();
    return result;
}

std::string field_list_text(const std::vector<FieldDef>& fields) {
    std::string out;
    for (const FieldDef& f : fields) {
        if (!out.empty()) out += ';';
        out += std::string(f.name.view()) + "," + f.type + "," + std::to_string(f.width);
        // Other types have no decimals in a valid table, so nothing is lost by leaving them out;
        // the width is written even where the type implies it, as in "BORN,D,8".
        if (f.type == 'N') out += "," + std::to_string(f.decimals);
    }
    return out;
}

}  // namespace qb::utility

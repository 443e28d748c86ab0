/*
 * Turns the text of a rules file into one FieldRule per field, and applies such rules to single
 * values. read_rules starts from empty rules and lets read_rule and read_choices take the items in
 * file order from one shared DefinitionItems; once that reader is no longer ok, the whole set is
 * replaced by empty rules. The functions that apply a rule keep no state between calls and get the
 * value, rule or field as arguments, so the order of the checks is the caller's business.
 */
#include "view/field_rules.h"

#include <cmath>
#include <optional>

#include "db/record_image.h"
#include "expr/dates.h"
#include "expr/number_text.h"
#include "ui/text.h"
#include "view/definition_items.h"

namespace qb::view {

namespace {

constexpr int kMaxRuleRecords = 4096;
constexpr char kEntryMark = 30;
constexpr char kPartMark = 31;

// The field number of a name (trailing blanks ignored, either case); 0 when no field has it.
int field_number(std::string_view name, const DatabaseState& database) {
    // Only the wanted name is raised to upper case, so the match relies on the database holding
    // its field names in upper case.
    std::string wanted = upper(trim_trailing(name));
    if (wanted.empty()) return 0;
    for (int i = 1; i <= database.field_count && i <= kMaxFields; ++i) {
        if (database.fields[i].name == wanted) return i;
    }
    return 0;
}

// Empty parts are kept, because choice parts are matched to their target fields by position:
// dropping an empty part 2 would move part 3 into its place. An empty text gives one empty part,
// so the result has at least one element.
std::vector<std::string> split(std::string_view text, char mark) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(mark, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

void read_choices(DefinitionItems& items, const DatabaseState& database, ChoiceList* choices) {
    const int count = items.whole_number(0, 255);
    if (count == 0) {
        // The unused line must still be consumed, or the next record would start reading at it.
        items.line();
        return;
    }
    choices->widest = items.whole_number(0, 255);
    choices->handling = items.whole_number(0, 255);
    for (int& field : choices->fields) field = field_number(items.text(), database);
    std::string text = items.line();
    if (!text.empty() && text.front() == kPartMark) text.erase(0, 1);
    // The number of entries comes from the marks in the text, while the count read above is only
    // tested for zero. With 30 and 31 as marks, "30 A 31 B 30 C" splits into "", "A 31 B" and "C",
    // which gives the entries {A, B} and {C}.
    for (std::string& entry : split(text, kEntryMark)) {
        if (entry.empty()) continue;  // before the first mark
        choices->entries.push_back(split(entry, kPartMark));
    }
}

// The order of the reads is the file format. Unused items are read and dropped because skipping
// one would shift all later ones. A failure is not reported here: the caller must look at
// items.ok() before it keeps the returned rule.
FieldRule read_rule(DefinitionItems& items, const DatabaseState& database) {
    FieldRule rule;
    items.number();  // unused
    rule.case_code = items.whole_number(0, 6);
    rule.minimum = items.number();
    rule.maximum = items.number();
    rule.required = items.whole_number(0, 1) == 1;
    rule.options = items.whole_number(0, 255);
    rule.mask_override = items.whole_number(0, 1) == 1;
    rule.mask = items.line();
    rule.input_template = items.line();
    items.line();  // unused
    const int code_count = items.count_line(0, kMaxCompiledFormula);
    // The ok() test ends the loop as soon as the reader fails, so a broken file does not run
    // through the full count.
    for (int i = 0; i < code_count && items.ok(); ++i) {
        rule.calculation.push_back(static_cast<char>(items.whole_number(0, 255)));
    }
    items.line();  // unused
    rule.default_value = items.line();
    rule.help = items.line();
    read_choices(items, database, &rule.choices);
    return rule;
}

void raise_first(std::string& text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
}

}  // namespace

FieldRules empty_rules(int field_count) {
    FieldRules rules;
    // One entry more than there are fields, so that a 1-based field number can be used directly as
    // the index.
    rules.rules.resize(static_cast<std::size_t>(field_count) + 1);
    return rules;
}

RulesReading read_rules(std::string_view text, const DatabaseState& database) {
    RulesReading reading{empty_rules(database.field_count), false};
    DefinitionItems items(text);
    const int count = items.count_line(0, kMaxRuleRecords);
    for (int i = 0; i < count && items.ok(); ++i) {
        // The record is read in full even when the name is unknown, as the next record begins only
        // after it. If two records name the same field, the later one replaces the earlier.
        const int field = field_number(items.line(), database);
        FieldRule rule = read_rule(items, database);
        if (items.ok() && field != 0) reading.rules.rules[static_cast<std::size_t>(field)] = rule;
    }
    // Rules gathered before the failure are dropped too, so a caller sees either the complete set
    // or none.
    if (!items.ok()) reading = {empty_rules(database.field_count), true};
    return reading;
}

// The combined codes lower the text first and capitalise afterwards; the other way round the
// capitals would be lost. Codes without the lowering leave the remaining letters as typed:
// "mcDONALD" becomes "McDONALD" with kCaseFirstCapital but "Mcdonald" with kCaseLowerFirstCapital.
std::string convert_case(int case_code, std::string_view value) {
    std::string text(value);
    switch (case_code) {
        case kCaseUpper:
            to_upper(text);
            break;
        case kCaseFirstCapital:
            raise_first(text);
            break;
        case kCaseWordCapitals:
            ui::capitalise_words(text);
            break;
        case kCaseLower:
            to_lower(text);
            break;
        case kCaseLowerFirstCapital:
            to_lower(text);
            raise_first(text);
            break;
        case kCaseLowerWordCapitals:
            to_lower(text);
            ui::capitalise_words(text);
            break;
        default:
            break;
    }
    return text;
}

namespace {

bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_letter(char c) {
    return is_upper(c) || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number text: sign, digits with at most one point, an optional exponent.
bool is_number_text(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i])) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is needed before an exponent is looked at: "-.5" and "5." pass, "." and
    // "+" do not.
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        // An exponent letter must be followed by digits, so "1e" and "1e+" are refused.
        if (i == exponent) return false;
    }
    // Anything left over refuses the text, such as the second point in "1.2.3" or the letters in
    // "12abc".
    return i == text.size();
}

}  // namespace

bool mask_accepts(std::string_view value, std::string_view mask) {
    bool digit_rule_seen = false;
    bool point_seen = false;
    // Only the common length is compared, so a value shorter than the mask can pass, and
    // characters beyond the mask are not checked.
    const std::size_t length = std::min(value.size(), mask.size());
    for (std::size_t i = 0; i < length; ++i) {
        const char m = mask[i], c = value[i];
        if (m == 'A') {
            if (!is_upper(c)) return false;
            continue;
        }
        if (m == 'a') {
            if (!is_letter(c)) return false;
            continue;
        }
        if (m != '9' && m != 'N') continue;  // any other mask character takes anything
        // A letter under N is taken before the digit rule starts, so it does not use up the place
        // for a sign. Under mask "999", "-12" passes and "1-2" fails.
        if (m == 'N' && is_letter(c)) continue;
        // The digit rule: a digit, a sign in the first position it checks, one point.
        const bool first = !digit_rule_seen;
        // Set before the character is judged, so a digit or a point in the first checked position
        // also ends the chance of a sign.
        digit_rule_seen = true;
        if (is_digit(c)) continue;
        if (first && (c == '+' || c == '-')) continue;
        if (c == '.' && !point_seen) {
            point_seen = true;
            continue;
        }
        return false;
    }
    return true;
}

bool counts_as_blank(std::string_view value, const FieldRule& rule) {
    // Nothing typed at an input position of the template: what is left is the template itself,
    // or the literals the editor filled in by itself.
    const std::string_view mold = rule.input_template;
    // Positions past the end of the template are treated as input positions. With template "(___)
    // ___", the value "(   )" counts as blank because its brackets match the literals, while "(5"
    // does not.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char t = i < mold.size() ? mold[i] : '_';
        const bool input_position = t == '_' || t == ' ';
        if (c == ' ' || (c == '_' && input_position)) continue;
        if (!input_position && (c == t || (t == '|' && c == ' '))) continue;
        return false;
    }
    return true;
}

bool type_accepts(const FieldDef& field, std::string_view value, int current_year, char separator,
                  std::string* shown) {
    // *shown gets the trimmed text before any check, so it is set even when the value is refused.
    // The early return for empty text also makes the later use of text[0] valid.
    std::string text = trim_trailing(value);
    *shown = text;
    if (text.empty() || field.type == 'M') return true;
    switch (field.type) {
        case 'N': {
            const std::string rest = trim_leading(text);
            if (!is_number_text(rest)) return false;
            *shown = db::pack_number(rest, field.width, field.decimals);  // as the file holds it
            return true;
        }
        case 'L':
            // Only the first character decides, so "Yes" passes as well as "Y".
            if (std::string_view("TtFfYyNn ").find(text[0]) == std::string_view::npos) return false;
            return true;
        case 'D': {
            // The date goes to its stored form and back, so *shown has one uniform layout however
            // the date was typed.
            std::string stored;
            if (db::date_to_stored(text, current_year, &stored) != db::DateError::none)
                return false;
            *shown = db::stored_to_display(stored, separator);
            return true;
        }
        default:
            return true;
    }
}

// 0 also stands for a value that cannot be read, so the result alone does not tell a bad value
// from a real zero. type_accepts is the check that separates the two.
double range_value(const FieldDef& field, std::string_view value, int current_year) {
    if (field.type == 'D') {
        std::string stored;
        if (db::date_to_stored(value, current_year, &stored) != db::DateError::none) return 0;
        return expr::day_number_from_text(stored);
    }
    return expr::leading_number(trim_leading(value)).value_or(0);
}

namespace {

std::string limit_text(const FieldDef& field, double limit) {
    if (field.type != 'D') return expr::decimal_text(limit);
    // The eight characters carry no terminating zero, hence the explicit length in the next call.
    std::array<char, 8> stored = expr::date_text(limit);
    std::string shown = db::stored_to_display(std::string_view(stored.data(), stored.size()), '/');
    // A limit without a displayable date is shown as an empty date of the same ten-character
    // width.
    return shown.empty() ? "  /  /    " : shown;
}

}  // namespace

std::string range_message(const FieldDef& field, const FieldRule& rule) {
    return " value is out of range : MIN = " + limit_text(field, rule.minimum) +
           " : MAX = " + limit_text(field, rule.maximum);
}

bool among_choices(std::string_view value, const ChoiceList& choices) {
    // Trailing blanks are ignored on both sides, but case and leading blanks must agree. An empty
    // value matches only an entry whose first part is blank.
    const std::string wanted = trim_trailing(value);
    for (const std::vector<std::string>& entry : choices.entries) {
        if (!entry.empty() && trim_trailing(entry[0]) == wanted) return true;
    }
    return false;
}

}  // namespace qb::view

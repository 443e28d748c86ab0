/*
 * Moves a record's values between stored and screen form and works out the calculated fields.
 * values_from_record fills the data fields and leaves the calculated ones empty;
 * recompute_calculated then finds each formula with calculation_of, evaluates it over a
 * ScreenValuesEnvironment and turns the result into screen text with result_for. Field tables and
 * value vectors share one numbering, data fields first and calculated fields after them, so an
 * index means the same field in both.
 */
#include "view/record_values.h"

#include <array>

#include "db/record_image.h"
#include "expr/dates.h"
#include "expr/evaluator.h"
#include "expr/number_text.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "ui/text.h"
#include "view/view_session.h"

namespace qb::view {

char date_separator() {
    const auto& separator = platform::session().date_separator_field;
    return separator.empty() ? '/' : separator.view()[0];
}

std::vector<FieldDef> screen_fields_of(const DatabaseState& database, const InputForm& form) {
    std::vector<FieldDef> fields(1);
    for (int i = 1; i <= database.field_count && i <= kMaxFields; ++i) {
        fields.push_back(database.fields[i]);
    }
    for (const CalculatedField& c : form.calculated) fields.push_back(c.definition);
    return fields;
}

std::string shown_value(const FieldDef& field, std::string_view stored, char separator) {
    if (field.type == 'D') return db::stored_to_display(stored, separator);
    return trim_trailing(stored);
}

// A date that cannot be packed becomes field.width blanks, not an error, so formulas still get a
// text of the field's width.
std::string stored_value(const FieldDef& field, std::string_view shown, int current_year) {
    std::string stored;
    if (db::pack_field(field, shown, current_year, &stored) != db::DateError::none) {
        stored.assign(field.width, ' ');  // a date the rules would have refused
    }
    return stored;
}

std::vector<std::string> values_from_record(const std::vector<std::string>& stored,
                                            const std::vector<FieldDef>& fields, char separator) {
    std::vector<std::string> values(fields.size());
    values[0] = std::string(db::kNullValue);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // Calculated fields lie beyond the stored texts and stay empty until recompute_calculated
        // runs.
        if (i < stored.size()) values[i] = shown_value(fields[i], stored[i], separator);
    }
    return values;
}

std::vector<std::string> blank_values(const std::vector<FieldDef>& fields) {
    std::vector<std::string> values(fields.size());
    values[0] = std::string(db::kNullValue);
    return values;
}

// Keeps a reference to `fields`, which must outlive the object, but packs its own copy of the
// values, so later edits to `values` do not reach formulas. The year is read once, so all dates
// are packed against the same one.
ScreenValuesEnvironment::ScreenValuesEnvironment(const std::vector<FieldDef>& fields,
                                                 const std::vector<std::string>& values,
                                                 std::uint16_t record, bool deleted)
    : fields_(fields) {
    set_record(record, deleted);
    const int year = platform::now().year;
    stored_.resize(fields.size());
    for (std::size_t i = 1; i < fields.size() && i < values.size(); ++i) {
        stored_[i] = stored_value(fields[i], values[i], year);
    }
}

std::string_view calculation_of(int field, const FieldRules& rules, const InputForm& form,
                                int data_fields) {
    if (field > data_fields) {
        // With 5 data fields, field 7 gives 7 - 5 - 1 = 1, the second calculated field.
        const std::size_t j = static_cast<std::size_t>(field - data_fields - 1);
        return j < form.calculated.size() ? std::string_view(form.calculated[j].code)
                                          : std::string_view();
    }
    if (field >= 1 && static_cast<std::size_t>(field) < rules.rules.size()) {
        return rules.rules[static_cast<std::size_t>(field)].calculation;
    }
    return {};
}

namespace {

// The screen form of a formula's result for the field that shows it.
std::string result_for(const FieldDef& field, const expr::EvalResult& result, char separator) {
    switch (result.type) {
        case 'N':
            // A numeric result is not turned into a date: the date field goes blank.
            if (field.type == 'D') break;
            return db::pack_number(expr::rounding_text(result.number, field.decimals), field.width,
                                   field.decimals);
        case 'D': {
            std::array<char, 8> stored = expr::date_text(result.number);
            return db::stored_to_display(std::string_view(stored.data(), 8), separator);
        }
        case 'L':
            return result.number != 0 ? "T" : "F";
        default:
            // Cut first, then trimmed: at width 4, AB, two blanks and CD is cut to AB and two
            // blanks, and ends as AB.
            return trim_trailing(std::string_view(result.text).substr(0, field.width));
    }
    return {};
}

}  // namespace

void recompute_calculated(const std::vector<FieldDef>& fields, const FieldRules& rules,
                          const InputForm& form, int data_fields, std::uint16_t record,
                          bool deleted, std::vector<std::string>* values) {
    // The environment holds the values as they were before the loop, so a formula that reads
    // another calculated field gets its earlier result, whichever of the two is computed first.
    ScreenValuesEnvironment env(fields, *values, record, deleted);
    const char separator = env.date_separator();
    expr::EvalResult result;
    for (int i = 1; i < static_cast<int>(fields.size()); ++i) {
        std::string_view code = calculation_of(i, rules, form, data_fields);
        // Data fields with a calculation rule are recomputed too; a field with no formula keeps
        // its value.
        if (code.empty()) continue;
        std::string& value = (*values)[static_cast<std::size_t>(i)];
        value = expr::evaluate_formula(code, env, result) == 0
                    ? result_for(fields[static_cast<std::size_t>(i)], result, separator)
                    : std::string();
    }
}

}  // namespace qb::view

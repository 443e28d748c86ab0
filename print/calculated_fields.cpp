/*
 * Builds the combined field list of a print run and works out the calculated values of one record.
 * A FieldList starts with the database's fields, and append adds calculated ones behind them. For
 * each record read_record_values has to run first, because it sizes the vector that
 * evaluate_calculated_fields writes into. Formulas also see session data, such as the record
 * number and date separator, and the current time.
 */
#include "print/calculated_fields.h"

#include <span>

#include "db/record_buffer.h"
#include "db/record_image.h"
#include "expr/dates.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/number_text.h"
#include "expr/ui/show_formula_error.h"
#include "platform/clock.h"
#include "platform/session.h"

namespace qb::printing {

FieldList::FieldList(const DatabaseState& database) {
    int count = database.field_count > kMaxFields ? kMaxFields : database.field_count;
    // Both arrays count from 1: fields_ already holds its unused slot 0, so field 1 lands at index
    // 1.
    for (int i = 1; i <= count; ++i) fields_.push_back(database.fields[i]);
    database_fields_ = count;
}

bool FieldList::append(CalculatedField calculated) {
    if (count() >= kMaxListedFields ||
        static_cast<int>(calculated_.size()) >= kMaxCalculatedFields) {
        return false;
    }
    FieldDef field;
    field.name.assign(calculated.name);
    field.type = calculated.type;
    // Clamped before the cast to one byte, since a length of 300 would otherwise wrap to 44.
    field.width = static_cast<std::uint8_t>(calculated.length < 0     ? 0
                                            : calculated.length > 255 ? 255
                                                                      : calculated.length);
    field.decimals = static_cast<std::uint8_t>(calculated.decimals < 0    ? 0
                                               : calculated.decimals > 15 ? 15
                                                                          : calculated.decimals);
    fields_.push_back(field);
    calculated_.push_back(std::move(calculated));
    return true;
}

int FieldList::bind(int number, std::string_view name) const {
    // The stored number is tried first so that duplicate names stay apart: if fields 2 and 5 share
    // a name, 5 stays 5, while an outdated 9 falls back to 2.
    if (number >= 1 && number <= count() && fields_[number].name.view() == name) return number;
    for (int i = 1; i <= count(); ++i) {
        if (fields_[i].name.view() == name) return i;
    }
    return 0;
}

char FieldList::type_of(int number) const {
    if (number < 1 || number > count()) return 'C';
    return fields_[number].type;
}

void read_record_values(const FieldList& list, std::vector<std::string>* values) {
    db::read_field_values(values);
    values->resize(static_cast<std::size_t>(list.count()) + 1);
    (*values)[0].assign(db::kNullValue);
}

namespace {

std::string calculated_text(const expr::EvalResult& result, char type) {
    // The order of these tests decides mixed cases. A logical result gives "T" or "F" whatever the
    // declared type, a numeric result in a D field becomes a date, and a date result in an N field
    // prints as a plain number.
    if (result.type == 'L') return result.number != 0 ? "T" : "F";
    if (type == 'N' || (result.type == 'N' && type != 'D')) {
        std::string text = expr::decimal_text(result.number);
        return text;
    }
    if (type == 'D' || result.type == 'D') {
        std::array<char, 8> date = expr::date_text(result.number);
        return std::string(date.data(), date.size());
    }
    return result.text;
}

}  // namespace

void evaluate_calculated_fields(const FieldList& list, std::vector<std::string>* values,
                                bool deleted) {
    const SessionRecord& s = platform::session();
    std::vector<FieldDef> fields;
    for (int i = 1; i <= list.count(); ++i) fields.push_back(list.field(i));
    expr::TableEnvironment env;
    env.fields = fields;
    // Skips slot 0 so that values line up with fields, which also starts at field 1. The span
    // views the live strings, so a result stored below is visible to the formulas after it.
    env.values = std::span<const std::string>(values->data() + 1, values->size() - 1);
    env.current_record = s.database.current_record;
    env.records = s.database.record_count;
    env.size = s.database.record_length;
    env.name = s.database.name.str();
    env.is_deleted = deleted;
    platform::DateTime now = platform::now();
    env.clock = expr::ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second};
    env.separator = s.date_separator_field.empty() ? '/' : s.date_separator_field.view()[0];
    expr::EvalResult result;
    int first = list.database_fields() + 1;
    for (std::size_t k = 0; k < list.calculated().size(); ++k) {
        const CalculatedField& field = list.calculated()[k];
        // With 12 database fields, first is 13 and the first calculated field writes values[13].
        std::string& slot = (*values)[static_cast<std::size_t>(first) + k];
        if (expr::evaluate_formula(field.code, env, result) != 0) {
            expr::show_formula_error(result.error, expr::FormulaStage::evaluate);
            slot.clear();
            continue;
        }
        slot = calculated_text(result, field.type);
    }
}

}  // namespace qb::printing

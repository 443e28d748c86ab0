// The values of the record on the screen: one text per field, in the form the user sees and
// edits (dates MM + separator + DD + separator + YYYY, everything else as stored), for the data
// fields 1..n and the form's calculated fields n+1..n+k.  values[0] is "!NULL!".
//
// Formulas (calculated fields, index keys) read the stored form of the same values through
// ValuesEnvironment.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/index_keys.h"
#include "records/database_state.h"
#include "view/field_rules.h"
#include "view/input_form.h"

namespace qb::view {

// The field table of the screen: the data fields, then the form's calculated fields (1-based:
// entry 0 unused).
std::vector<FieldDef> screen_fields_of(const DatabaseState& database, const InputForm& form);

// Stored (record) form to screen form and back for one field.
std::string shown_value(const FieldDef& field, std::string_view stored, char separator);
std::string stored_value(const FieldDef& field, std::string_view shown, int current_year);

// Screen values of the record in the record buffer; calculated fields are left empty.
std::vector<std::string> values_from_record(const std::vector<std::string>& stored,
                                            const std::vector<FieldDef>& fields, char separator);
// Every field blank: the values ENTER starts from.
std::vector<std::string> blank_values(const std::vector<FieldDef>& fields);

// What a formula reads: the stored form of the screen values, calculated fields included.
class ScreenValuesEnvironment : public db::DatabaseEnvironment {
  public:
    ScreenValuesEnvironment(const std::vector<FieldDef>& fields,
                            const std::vector<std::string>& values, std::uint16_t record,
                            bool deleted);

    int field_count() const override { return static_cast<int>(fields_.size()) - 1; }
    const FieldDef& field(int number) const override { return fields_[number]; }
    std::string_view field_text(int number) const override { return stored_[number]; }

  private:
    const std::vector<FieldDef>& fields_;
    std::vector<std::string> stored_;
};

// The calculation of field i: the form's formula for a calculated field, else the rule's.
std::string_view calculation_of(int field, const FieldRules& rules, const InputForm& form,
                                int data_fields);

// Recomputes every calculated field from the current values.  A formula that fails leaves its
// field blank.
void recompute_calculated(const std::vector<FieldDef>& fields, const FieldRules& rules,
                          const InputForm& form, int data_fields, std::uint16_t record,
                          bool deleted, std::vector<std::string>* values);

}  // namespace qb::view

// The extended field list of a printing run: the database's fields 1..F followed by the
// definition's calculated fields F+1..F+NC, so placements, group fields and totals address both
// alike; and the record values of the current record over that list (index 0 is "!NULL!").
#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::printing {

inline constexpr int kMaxListedFields = 148;  // database fields plus calculated fields
inline constexpr int kMaxCalculatedFields = 20;

struct CalculatedField {
    std::string name;
    char type = 'C';  // C, N, D or L
    int length = 0;
    int decimals = 0;
    std::string code;  // the compiled formula's bytes
};

class FieldList {
  public:
    FieldList() = default;
    // The open database's fields (F = field_count).
    explicit FieldList(const DatabaseState& database);

    int count() const { return static_cast<int>(fields_.size()) - 1; }
    int database_fields() const { return database_fields_; }
    // 1 <= number <= count() (asserted in debug builds).
    const FieldDef& field(int number) const {
        assert(number >= 1 && number <= count());
        return fields_[static_cast<std::size_t>(number)];
    }
    const std::vector<CalculatedField>& calculated() const { return calculated_; }

    // Appends a calculated field as field count() + 1; false (not added) when the list is full
    // (148 fields or 20 calculated fields).
    bool append(CalculatedField calculated);

    // The field number a placement stored with `name` refers to: `number` when that field has
    // exactly this name, else the first field of that name, else 0 (the field is gone).
    int bind(int number, std::string_view name) const;

    // Type of field `number`, or 'C' for 0 and numbers outside the list ("!NULL!" prints as text).
    char type_of(int number) const;

  private:
    std::vector<FieldDef> fields_ = std::vector<FieldDef>(1);  // [0] unused
    int database_fields_ = 0;
    std::vector<CalculatedField> calculated_;
};

// values[0] = "!NULL!", values[1..F] from the record buffer, values[F+1..] resized to count().
void read_record_values(const FieldList& list, std::vector<std::string>* values);

// Runs each calculated field's formula over the current values, in order (a later one can use an
// earlier one), storing its text in values[F+k]: a logical result as "T" / "F", a number as its
// shortest decimal text, a date as YYYYMMDD, else the text.  A failing formula shows its error on
// row 24 and leaves the field empty; the run goes on.  `deleted` is the current record's deleted
// mark (what DELETED() gives).
void evaluate_calculated_fields(const FieldList& list, std::vector<std::string>* values,
                                bool deleted = false);

}  // namespace qb::printing

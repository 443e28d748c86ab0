// Index keys as the programs compute them.  The file manager stores keys but never evaluates a
// key expression: every program computes a record's key itself with the evaluator, in one of two
// forms.
//
//   comparison form  a character key is the expression's text cut to the key length; a numeric
//                    or date key is the 8-byte MBF image of the number (a date expression gives
//                    its day number).  Two keys are equal when these strings are equal.
//   key buffer form  a character key padded with blanks to the key length; a numeric or date key
//                    as the 8 bytes of an IEEE double.  This is what the index operations take.
//
// Indexes are numbered 1..index_count as in DatabaseState::indexes (slot = index - 1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "expr/environment.h"
#include "platform/session.h"
#include "records/database_state.h"

namespace qb::db {

// The database facts every formula may read (record count, size, name, clock, names of months and
// days) from the open database of this program's session.  The field texts come from the
// subclasses.
class DatabaseEnvironment : public expr::FormulaEnvironment {
  public:
    DatabaseEnvironment();

    int field_count() const override;
    const FieldDef& field(int number) const override;
    std::uint16_t record_number() const override { return record_; }
    std::uint16_t record_count() const override;
    std::uint16_t record_size() const override;
    std::string_view database_name() const override;
    bool deleted() const override { return deleted_; }
    expr::ClockReading now() const override;
    std::string_view month_name(int month) const override;
    std::string_view day_name(int day) const override;
    char date_separator() const override;

    void set_record(std::uint16_t record, bool deleted) {
        record_ = record;
        deleted_ = deleted;
    }

  protected:
    const DatabaseState& database_;

  private:
    std::uint16_t record_ = 0;
    bool deleted_ = false;
};

// The record in the record buffer, read in place: field texts are views into far memory, so a
// formula runs on each record read without copying it.  Valid while the record buffer is.
// final: its own calls of field_count() and a search run's calls of field_text() are direct.
class RecordEnvironment final : public DatabaseEnvironment {
  public:
    RecordEnvironment();
    RecordEnvironment(const RecordEnvironment&) = delete;  // the image points into offsets_
    RecordEnvironment& operator=(const RecordEnvironment&) = delete;
    std::string_view field_text(int number) const override;
    expr::RecordImage record_image() const override { return image_; }

  private:
    expr::RecordImage image_;
    std::uint16_t offsets_[kMaxFields + 2] = {};
};

// Field values held as texts (values[0] is "!NULL!", values[i] field i): the record being edited.
class ValuesEnvironment : public DatabaseEnvironment {
  public:
    explicit ValuesEnvironment(std::span<const std::string> values) : values_(values) {}
    std::string_view field_text(int number) const override;

  private:
    std::span<const std::string> values_;
};

struct IndexKey {
    std::string comparison;       // comparison form; empty when error != 0
    double number = 0;            // N and D keys: the exact value
    bool inversion_used = false;  // the key expression evaluated INVERT
    int error = 0;                // the evaluator's error code (0 = none)
};

// The key of index `index` for the record `env` describes.  `natural` switches INVERT off, for
// key texts shown to the user.
IndexKey compute_index_key(int index, const expr::FormulaEnvironment& env, bool natural = false);

// The key buffer form of a comparison-form key of index `index`.
std::string key_buffer_form(int index, std::string_view comparison_key);
// Copies the key buffer form into the index's key buffer (far memory).
void load_key_buffer(int index, std::string_view comparison_key);
// Loads an IEEE double straight into a numeric or date index's key buffer.
void load_key_number(int index, double value);

// After a jump: puts the primary index's cursor on the current record (the record in the record
// buffer, session().database.current_record), so that stepping through the index continues from
// there.  Returns the file manager's status (0 when there is no primary index); the status check
// has already run on it, unless `checked_by_caller`.
int relocate_primary_index(bool checked_by_caller = false);

// Whether index `index` holds the data file's last record: under its key, or (a unique index
// keeps the first record of a key only) at least its key.  An index that another tool left
// behind lacks the records appended since.  True when it cannot tell.  Reads the last record
// into the record buffer and leaves the index's cursor before its first entry.
bool holds_last_record(int index);

// The key expression text of index `index` (fm_index_info through the scratch buffer), trailing
// blanks removed; "" when it cannot be read.
std::string index_expression_text(int index);

// The natural (INVERT switched off) key text of the record in the record buffer, as the range
// screen shows it: character keys as they stand (cut to the key length), numbers with their
// decimals, dates in the session's display form.  `inversion_used` (may be null) tells whether
// the key expression uses INVERT.
std::string natural_key_text(int index, bool* inversion_used);

// What a typed key value becomes in key buffer form: character values padded (or cut) to the key
// length; numeric values read as a number; date values read by the rules of CTOD into a day
// number.  With `inverted` the prepared value is inverted as INVERT would invert it.
std::string typed_key_buffer(int index, std::string_view typed, bool inverted);

}  // namespace qb::db

// Field values between a data file's stored form and the plain text other systems read and
// write.  Texts here are bytes in the data file's code page; code page conversion is the
// caller's.
//
//   type  stored                      outside text
//   C     padded with blanks          the text, trailing blanks removed
//   N     right-justified digits      the number as stored, blanks removed; empty when blank
//   D     YYYYMMDD                    YYYY-MM-DD; empty when blank
//   L     T F Y N ? or blank          T or F; empty when blank or unknown
//   M     the memo text               the memo text whole
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_file.h"

namespace qb::transfer {

// The outside text of one field's stored bytes (not for M fields: their text is the memo).
std::string outside_text(const engine::DbfField& field, std::string_view stored);

// How a value fits a field.
enum class Fit {
    fits,
    cut,         // C or M text longer than the field holds: cut
    rounded,     // N with more decimals than the field: rounded
    too_wide,    // N that needs more digits than the field has: left blank
    not_number,  // N: left blank
    not_date,    // D: left blank
    not_logical  // L: left blank
};
std::string_view fit_text(Fit fit);  // "cut", "not a number" ...

// The stored form of an outside text (for M fields: the memo text, cut to memo_limit).  Dates are
// read as YYYY-MM-DD, YYYYMMDD or MM/DD/YYYY; logicals as T F Y N, TRUE FALSE YES NO, 1 0 in any
// case.  The stored form is always exactly the field's width (M: the text).
Fit stored_value(const engine::DbfField& field, std::string_view text, std::size_t memo_limit,
                 std::string* stored);

// Field names of a new data file from outside column names: upper case, letters, digits and _
// only, at most 10 characters, starting with a letter, each unique.
std::vector<std::string> field_names_for(const std::vector<std::string>& columns);

// The field a column of texts becomes in a new data file: N when every value is a plain decimal
// number with the same count of decimals (and no leading zeros, so that nothing changes on the
// way back out), D when every value is a YYYY-MM-DD date, else C as wide as the longest value,
// or M beyond 254 characters.  Empty values fit every type.
class ColumnTypes {
  public:
    explicit ColumnTypes(std::size_t columns);
    void add(std::size_t column, std::string_view text);
    engine::DbfField field(std::size_t column) const;

  private:
    struct Column {
        bool number = true, date = true, any = false;
        int decimals = -1;
        std::size_t longest = 0;
    };
    std::vector<Column> columns_;
};

// Makes the fields fit a record: the widest C fields become M fields while the record is longer
// than a data file allows.  False when even that is not enough (more than 128 fields).
bool fit_record_length(std::vector<engine::DbfField>* fields);

}  // namespace qb::transfer

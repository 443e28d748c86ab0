// Summarizing records by the values of one field: per distinct value, how many records have it
// and the sums of chosen numeric fields, as the records of a new database.
//
// The new database's fields, in this order:
//   the group field   as it is (name, type, width, decimals)
//   COUNT             N 5: up to 65 535 records (COUNT1, COUNT2 ... when a field has that name)
//   one per sum       the summed field's name, N with its decimals and its width + 6 (at most
//                     19): room for the sum of 65 535 values as wide as the field's, sign included
//
// Groups come in the order of the group field's values: C by its characters (byte order of the
// code page), N by value, D by date, L false before true, blank values first.  N values that are
// equal as numbers ("1.5", " 1.50") make one group.
//
// Numbers are added exactly, as whole numbers of the field's decimals (a value with more
// decimals is rounded half away from zero first).  A blank value adds nothing; a value that is
// not a number is left out of its sum and counted in not_numbers().
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_file.h"
#include "records/database_state.h"

namespace qb::utility {

struct SummarySpec {
    std::size_t group = 0;          // the group field: its index in the data file's fields
    std::vector<std::size_t> sums;  // the fields to sum (N), by index
};

// Empty when `spec` suits `fields`, else what is wrong for the user ("NOTES is a memo field: a
// summary groups by a C, N, D or L field").
std::string summary_error(const std::vector<engine::DbfField>& fields, const SummarySpec& spec);

// The new database's field table (see above).  REQUIRES: summary_error(fields, spec) is empty.
std::vector<FieldDef> summary_fields(const std::vector<engine::DbfField>& fields,
                                     const SummarySpec& spec);

class Summary {
  public:
    // REQUIRES: summary_error(fields, spec) is empty.
    Summary(std::vector<engine::DbfField> fields, SummarySpec spec);

    // Adds one record: its image, without the deleted flag.
    void add(std::string_view image);

    std::uint32_t records() const { return records_; }
    std::size_t groups() const { return groups_.size(); }
    std::uint32_t not_numbers() const { return not_numbers_; }

    // The summary records, in group order, as images of summary_fields() (laid out as
    // dbf_fields() lays them out).  "" when done; else which sum does not fit its field (only
    // possible for a field wider than 13), and *images is then empty.
    std::string images(std::vector<std::string>* images) const;

    // Exact numbers: a value in units of 10^-decimals.  __extension__ keeps -Wpedantic quiet
    // about the 128-bit integer, which holds every sum of 65 535 values of 19 digits.
    __extension__ using Number = __int128;

  private:
    struct Key {
        int rank = 0;  // 0 blank, 1 a value (N: a number), 2 an N value that is not a number
        Number number = 0;
        std::string text;
        bool operator<(const Key& other) const;
    };
    struct Group {
        std::uint32_t count = 0;
        std::vector<Number> sums;
        std::string first_text;  // the group field as the group's first record has it
    };

    Key key_of(std::string_view stored) const;
    std::string group_text(const Key& key, const Group& group) const;

    std::vector<engine::DbfField> fields_;
    SummarySpec spec_;
    std::vector<FieldDef> out_fields_;
    std::map<Key, Group> groups_;
    std::uint32_t records_ = 0;
    std::uint32_t not_numbers_ = 0;
};

// A stored N value as a whole number of `decimals` places; false when it is not a number or is
// blank (blanks and NULs only).
bool parse_exact_number(std::string_view stored, int decimals, Summary::Number* out);
// The number right-justified in `width` with `decimals` places; false when it does not fit.
bool exact_number_text(Summary::Number value, int width, int decimals, std::string* out);

}  // namespace qb::utility

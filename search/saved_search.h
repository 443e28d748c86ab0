// Saved-search files, name.SR + letter: text lines ended by CR LF.
//
//   1  description (as typed; may contain commas)
//   2  search type in print form: " 0 " table mode, " 1 " equation mode
//   equation mode:
//   3  formula text
//   4  length n of the compiled formula, in print form
//   5  the n bytes, each in print form followed by a comma, then one blank
//   table mode:
//   3  number of rows r, in print form
//      then three lines per row: "3,1,0" (field number, operator number, connector code),
//      "NAME,=,OR" (field name, operator text, connector text), the value (the whole line)
//
// A number in print form has a blank before it (the sign position) and a blank after it.  Reading
// is tolerant: numbers with or without their blanks, a file cut short read as far as it goes,
// numbers that cannot be read become 0.
#pragma once

#include <string>
#include <string_view>

#include "records/database_state.h"
#include "search/criteria.h"

namespace qb::search {

std::string write_saved_search(const SearchCriteria& criteria);
SearchCriteria read_saved_search(std::string_view bytes);

// A number in print form: " 3 ", "-2 ".
std::string print_form(long number);

// Whether a saved search still fits the database: every field its compiled formula reads (number
// and type letter) or its table rows name (number and name) is the database's field of that
// number and type / name, and the compiled formula's bytes are whole.  A search saved before the
// database was restructured fails, so it is not run on the wrong fields.
bool fits_database(const SearchCriteria& criteria, const DatabaseState& database);

}  // namespace qb::search

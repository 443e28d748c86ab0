// Field tables of a new or restructured database: the dBASE III limits every data file we write
// keeps, and the field-list text the command line takes.
//
// Field list: fields separated by ';' or line breaks, each NAME,TYPE[,WIDTH[,DECIMALS]], blanks
// around the parts ignored, e.g. "NAME,C,20; AMOUNT,N,10,2; BORN,D; PAID,L; NOTES,M".  The
// width may be left out for D, L and M (8, 1 and 10) and must be given for C and N.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::utility {

inline constexpr std::size_t kMaxFieldName = 10;
inline constexpr int kMaxCharacterWidth = 254;
inline constexpr int kMaxNumericWidth = 19;
inline constexpr int kMaxRecordLength = 4000;  // the field widths, the deleted mark excluded

// A field name: 1 to 10 characters, a letter first, then letters, digits or "_"; lower-case
// letters count as their capitals (the caller raises them).
bool is_field_name(std::string_view name);

// Empty when the fields make a valid dBASE III data file, else what is wrong, naming the field
// ("field 3 (AMOUNT): width 25 is above 19 for N").
std::string structure_error(const std::vector<FieldDef>& fields);

// The width a type implies when none is given (D 8, L 1, M 10; 0 for C and N).
int implied_width(char type);

struct FieldListResult {
    std::vector<FieldDef> fields;
    std::string error;  // empty on success
};

// Parses and checks a field list (structure_error included).
FieldListResult parse_field_list(std::string_view text);

// The list form of a field table (what parse_field_list reads back).
std::string field_list_text(const std::vector<FieldDef>& fields);

}  // namespace qb::utility

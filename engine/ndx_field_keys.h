// Keys computed straight from data-file fields, for the index checker and for tests, which have
// no formula evaluator.  Understood key expressions: one field name, or character fields joined
// by '+' (names matched without regard to case).  C fields give their text, N fields their value,
// D fields their Julian day number (blank 0), all in the key form of ndx_file.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/dbf_file.h"
#include "engine/index_checker.h"
#include "engine/ndx_file.h"

namespace qb::engine {

// Code::invalid when the expression is not one of the forms above or names a missing field.
// The function reads records through dbf, which must outlive it.
Status field_key_function(DbfFile& dbf, const IndexInfo& info, KeyFunction* out);

// Julian day number of a YYYYMMDD date field; 0 for a blank or unreadable date.
std::int32_t julian_day(std::string_view yyyymmdd);

}  // namespace qb::engine

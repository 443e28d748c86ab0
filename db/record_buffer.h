// The current record between the record buffer (far memory, filled by the file manager) and the
// field values every program works with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/record_image.h"

namespace qb::db {

// The field values of the record in the record buffer (values[0] = "!NULL!").
std::vector<std::string> read_field_values();
// The same into *values, reusing its strings (runs over many records).
void read_field_values(std::vector<std::string>* values);
// The field values as views into the record buffer, good until it changes: a run that only
// looks at the values copies nothing.  False when the buffer does not hold the whole record
// (read_field_values then gives the missing part as blanks).
bool view_field_values(std::vector<std::string_view>* values);

// Packs values[1..n] into the record buffer at offset 0.  A refused date leaves the buffer as it
// was and names the field (the caller reports it).
PackResult write_field_values(const std::vector<std::string>& values);

}  // namespace qb::db

// What QXCOPY's screens share: the records of a range, the closing notice, a list of field names
// typed by the user, and the name of a new database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utility/database_files.h"

namespace qb::copy {

// The records of a range the user chooses (db/range_selection.h: the whole file, part of it or
// the search list), in its order, and *deleted (when given) their deleted marks.  `left` is Esc
// on the range screen.  With a `title`, the screen is cleared to that frame and the walk shows
// "Records chosen : n of N" on row 10; Esc then asks whether to stop (`stopped`: the records
// are not all there).  Without one, Esc ends the walk where it is.
enum class RangeWalk { chosen, left, stopped };
RangeWalk range_records(std::vector<std::uint32_t>* records, std::vector<bool>* deleted = nullptr,
                        std::string_view title = {});

// The closing notice: the lines from row 6 on, every other row, "Press Enter to Continue".
void done_notice(std::string_view title, const std::vector<std::string>& lines);

// The numbers (1-based, in the session's field table) of the fields a text names, separated by
// commas and blanks around them ignored, in the order typed.  "" when each is a field, else the
// first name that is not.
std::string field_numbers(std::string_view typed, std::vector<int>* fields);

// Asks on `row` for the name of a new database until one is free: the name rule, then none of
// NAME.DBF, .DBT, .DRF or NAME.<ext> for `more_extensions` exists (a symlink counts).  false on
// Esc (or when the data folder cannot be used).  *name keeps what was typed between calls.
bool ask_new_database(int row, std::string_view label,
                      const std::vector<std::string>& more_extensions, std::string* name,
                      utility::DatabaseLocation* to);

}  // namespace qb::copy

// Writing text into screen cells for QXVIEW's screens (record screen, BROWSE, field selection).
#pragma once

#include <string>
#include <string_view>

#include "records/session_record.h"

namespace qb::view {

// Writes `text` at (row, column) in `colour`, cut at the end of the row.
void write_cells(ColourPair colour, int row, int column, std::string_view text);

// `text` cut or blank-padded to exactly `width` characters (none for a width below 1).
std::string padded(std::string_view text, int width);

}  // namespace qb::view

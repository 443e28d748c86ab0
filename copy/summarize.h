// QXCOPY option 2, Summarize Database: a new database of summary records (utility/summary.h)
// over a range of the current database, written whole under temporary names.
#pragma once

namespace qb::copy {

[[noreturn]] void summarize_database();

}  // namespace qb::copy

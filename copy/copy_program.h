// QXCOPY: whole-database work on the open database, one module option each: 0 copy records
// (over a range or the search list) to a new database, 2 summarize (copy/summarize.h), 3 backup
// and restore (copy/backup.h), 4 duplicate design, 5 delete range (mark or unmark deleted over a
// range, or mark duplicate records by a key).
#pragma once

namespace qb::copy {

[[noreturn]] void run_copy_program();

}  // namespace qb::copy

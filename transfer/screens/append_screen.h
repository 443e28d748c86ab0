// QXPOST's Append Databases (module option 1): the records of another data file added to the
// open database, fields matched by name, after the same preview of what does not fit as an
// import.
#pragma once

namespace qb::transfer {

[[noreturn]] void run_post_program();

}  // namespace qb::transfer

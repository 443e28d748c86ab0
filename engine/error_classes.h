// Error classes: how the file manager groups its failures for the error box, and the texts the
// box shows for them.  fm_error_location reports (class, item, file kind); the session carries
// the five class strings below, which the launcher copies from error_class_table().
//
// Class string encoding (character positions count from 1):
//   1..10        class title, blank padded (the box shows it right-trimmed)
//   11           number of items n, as a character code
//   12           a blank
//   13+2(i-1)    start position of item i's text, as a character code    (i = 1..n)
//   14+2(i-1)    length of item i's text, as a character code
//   13+2n ..     the item texts, one after the other
// The box shows "Data File: " or "Index File: " + title + item text, so item texts start with
// a blank.  Class 1 (disk trouble) is the one where Re-try can help.
//
//   class  title      items
//   1      Disk       1 read, 2 write, 3 flush, 4 full, 5 open
//   2      Damaged    1 header, 2 record, 3 memo, 4 page
//   3      Limit      1 records, 2 memo size, 3 pages
//   4      Invalid    1 file number, 2 record number, 3 buffer, 4 key, 5 memo text, 6 field list,
//                     7 request
//   5      Not        1 open, 2 writable, 3 in index
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qb::engine {

inline constexpr int kErrorClasses = 5;

struct ErrorPlace {
    int error_class = 0;  // 1..5, 0 = no failure
    int item = 0;
};

// Where a detail code belongs (class 0 for 0 and the warning details).
ErrorPlace error_place(std::uint16_t detail);

// The five class strings, entry 0 = class 1.  Each is shorter than 120 characters.
std::array<std::string, kErrorClasses> error_class_table();

}  // namespace qb::engine

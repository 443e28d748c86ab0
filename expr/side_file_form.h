// A compiled formula as side files store it: a count, then that many byte values written as
// decimal numbers.  The saved-search form is two lines:
//
//   " 12 "                        the count in print form (a blank before and after)
//   " 242 , 67 , 0 , ... , 114 , "   each byte in print form followed by a comma, then a blank
//
// Readers of other definition files take the same numbers as number items separated by commas,
// blanks or line ends, which decode_side_file_form accepts too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb::expr {

struct SideFileLines {
    std::string count;  // without the line end
    std::string bytes;
};

SideFileLines encode_side_file_form(std::string_view code);

// The count and the bytes as number items: integers separated by commas, blanks, CR or LF.
// nullopt when an item is not a whole number 0..255, the count is negative, or fewer bytes follow
// than the count says.  Items after the last byte are left alone.
std::optional<std::string> decode_side_file_form(std::string_view items);

}  // namespace qb::expr

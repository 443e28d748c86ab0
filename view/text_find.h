// Finding and replacing a text inside field values without regard to case (only a-z and A-Z
// change case, code page 437 as everywhere).
//
// Replace changes every occurrence in the value, left to right; the search goes on after the
// text just put in, so a replacement that holds the text itself is not replaced again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/database_state.h"

namespace qb::view {

// Position of `upper_text` (already upper-cased) in `value` compared upper-cased; npos when it
// is not there (an empty text is never found).
std::size_t find_upper(std::string_view value, std::string_view upper_text, std::size_t from = 0);

// The value with each occurrence of upper_text replaced by `with`, cut to `width`.
// *count receives the number of occurrences replaced.
std::string replace_upper(std::string_view value, std::string_view upper_text,
                          std::string_view with, std::size_t width, int* count);

// The text Locate looks for in a field: for a date field a text that reads as a date in the
// display form (it holds a separator) becomes its stored YYYYMMDD form; anything else as given.
std::string text_for_field(const FieldDef& field, std::string_view upper_text, int current_year);

}  // namespace qb::view

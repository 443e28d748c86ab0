// The memo line layout of printed memo texts: a memo is laid out in lines of a fixed width, one
// line at a time, as the report's section grows line by line.
//
// A line ends at a carriage return (skipped with the line feed after it) or at the end-of-text
// character 26.  A longer line breaks at a space right after the full width, else after its last
// space; when that space lies before three quarters of the width (its position from 1 below
// width - width / 4), or there is none, the line takes width - 1 characters and a "-".  The
// editor's soft line break (character 141 and the byte after it) and its three-byte sequences that
// start with character 173 are skipped.  Lines are padded with blanks to the width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::report {

struct MemoLine {
    std::string text;      // `width` characters
    std::size_t next = 0;  // offset of the next line
    bool last = false;     // the memo text ends with this line
};

// The line of `memo` that starts at `offset`; width >= 1 (asserted in debug builds).
MemoLine memo_line(std::string_view memo, std::size_t offset, int width);

}  // namespace qb::report

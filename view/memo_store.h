// The memo texts of the open database through the far memo buffer (memo file 0).
//
// A memo written by another tool may be longer than the buffer holds: it is read cut to what
// fits and said to be too long, so that nobody writes the cut text back in its place.
#pragma once

#include <string>
#include <string_view>

namespace qb::view {

inline constexpr std::size_t kMemoTextLimit = 5007;  // text bytes; the buffer ends with a NUL

enum class MemoLoad { loaded, too_long, failed };

// Reads the memo named by a 10-character field value into the memo buffer (10 spaces: an empty
// text).  A failure other than "too long" went through the status check (failed).
MemoLoad load_memo(std::string_view reference);

// The text in the memo buffer, up to its NUL.
std::string_view memo_buffer_text();
// The same, right after load_memo gave loaded or too_long: the length the read handed up.
std::string_view loaded_memo_text();

// Puts text (at most kMemoTextLimit bytes) into the memo buffer and writes it as a new memo;
// *reference receives its 10-character field value.  False when the write failed (the status
// check has run).
bool store_memo(std::string_view text, std::string* reference);

// True when the open database has a memo file and a memo buffer.
bool memo_available();

}  // namespace qb::view

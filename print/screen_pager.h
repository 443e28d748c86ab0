// The screen as a print destination: a pager over rows 1-23 (rows 24 and 25 stay free for the
// printing programs' prompts and key legends).  Printed bytes go in as a teletype would show
// them: CR to column 1, LF to the next row, a form feed starts a new page at the top, long lines
// wrap at column 80, other control codes show nothing.  Lines the user has not yet had a chance
// to read are never scrolled away or cleared: the pager first waits with "Any Key" "Next Page"
// "Esc" "Abort"; Esc (or the main-menu key) stops the printing.
#pragma once

#include <string_view>

namespace qb::printing {

inline constexpr int kPagerFirstRow = 1;
inline constexpr int kPagerLastRow = 23;

// Starts a fresh page at the top of an empty window.
void pager_start();
void pager_write(std::string_view bytes);
// The user has just seen the screen (a key was awaited): what is shown counts as read.
void pager_seen();

}  // namespace qb::printing

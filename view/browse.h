// BROWSE: the records as a table in the current order and display mode, one row per record and
// one column per column of the browse definition (view/browse_definition.h).
//
// Rows 1-2 the headings, rows 3-22 the table (each record as many lines as its tallest cell
// needs), row 23 the status line, row 24 the Locate legend, row 25 the command line.  C opens
// CHANGE on the current row's record and comes back here after it; V (or Esc when BROWSE was
// entered from VIEW) shows VIEW on it; M, Esc otherwise or the main-menu key leave QXVIEW.
// The Other line's Re-arrange edits the definition: F2 widths, F3 insert, F4 move, F5 delete,
// F7 re-load name.BRW, F8 the default again, F9 save name.BRW (2 columns at least), F10 (or Esc)
// back to the table.
//
// name.BRW is read without following a symlink; a damaged or unreadable one is treated as
// missing, with the beep.  It is only overwritten when what is there reads as a browse definition.
#pragma once

#include "view/view_session.h"

namespace qb::view {

// Runs BROWSE from the current record; returns the mode to go on in (view, change, enter).
Mode run_browse(ViewSession& v);

// The rows on one screen (rows 3-22) for the definition.
int rows_per_screen(const BrowseDefinition& definition);

}  // namespace qb::view

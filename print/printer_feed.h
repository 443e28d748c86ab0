// The printer outside a print run: one empty line (F1) or one page end (F2), as the printer
// setup and end-of-session screens offer them.  Each opens the printer, writes and closes it
// again; a failure beeps and is otherwise ignored.
#pragma once

#include <string>

namespace qb::printing {

void printer_line_feed();
// A page end by the form-feed kind, padding from output().page_line; never the sheet pause.
void printer_form_feed();

// The DOS name the printer destination opens: the driver's device when it names a printer port,
// else "PRN" (every printer port reaches the session's printer target).
const char* printer_dos_name();

// The bytes a page end writes for the current form-feed kind and page line (no sheet pause).
void page_end_bytes(int page_line, std::string* bytes);

}  // namespace qb::printing

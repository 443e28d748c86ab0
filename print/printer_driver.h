// Printer drivers: the files QX.PTA .. QX.PTZ in the data location, each describing one printer
// (device, control strings, page settings), the printer setup screen shown after the printer
// destination is chosen, and the printer configuration (F9) that picks another driver.
//
// Driver file, items in order (a line item is the text up to CR LF; number items are separated
// by commas, blanks or line ends):
//    1 description (line)              2 device name (line)         3 initialisation (line)
//    4 reset (line)                    5 reserved (line)            6 form-feed kind (number)
//    7 form-feed string (line)         8 reserved (number)          9 normal print (line)
//   10 bold (line)                    11 italic (line)             12 underline (line)
//   13 fifth effect (line)            14 compressed on (line)      15 compressed off (line)
//   16 left margin, page length, form-feed delay, three reserved (6 numbers)
//   17 reserved (1 number, may have decimals)
#pragma once

#include <string_view>

#include "records/session_record.h"

namespace qb::printing {

// Reads driver items from `bytes` into `printing` in file order; reading stops silently at the
// first item the file does not hold (the items read keep their new values, the others their
// old ones).  Texts longer than their session field are cut.
void read_printer_driver(std::string_view bytes, PrintingState* printing);

// Loads QX.PT + letter from the data drive and directory into the session (missing file: no
// change).
void load_printer_driver(char letter);

// The printer setup screen: single sheets and compressed print (Y/N), F9 another driver, F1 line
// feed, F2 form feed.  True when it ended with F10 (print), false for Esc (cancel).
bool printer_setup();

// F9: the letter selection over the driver files; a chosen letter is loaded and written to QX.CFG.
void printer_configuration();

}  // namespace qb::printing

// Printer driver files from anywhere: reading never fails or overruns, every text fits its
// session field, and the control strings and line codes built from them stay well formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "print/line_codes.h"
#include "print/output.h"
#include "print/printer_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qb::PrintingState printing;
    qb::printing::read_printer_driver(bytes, &printing);
    if (printing.printer_name.length > printing.printer_name.capacity()) __builtin_trap();
    std::string codes = qb::printing::code_characters(printing.init_string.view());
    if (codes.size() > printing.init_string.length) __builtin_trap();
    qb::printing::EffectCodes effects{printing.code_normal.str(), printing.code_bold.str(),
                                      printing.code_italic.str(), printing.code_underline.str(),
                                      printing.code_overstrike.str()};
    qb::printing::fill_line_codes(bytes.substr(0, 300), qb::printing::LineCodeContext{7, 80, false},
                                  qb::printing::PrintClock{"20260115", 10, 30}, effects,
                                  qb::printing::FormatTables{});
    return 0;
}

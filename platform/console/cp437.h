// Code page 437, the PC's character set, and Unicode.  Screen memory holds code page 437 bytes;
// the terminal shows their glyphs as UTF-8 and typed UTF-8 comes back as the byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace qb::console {

// The glyph of a code: codes 1-31 and 127 are the PC's pictures (smileys, arrows, the house),
// code 0 is a blank cell and draws as U+0020, code 255 is U+00A0.
char32_t cp437_glyph(std::uint8_t code);
// The glyph as UTF-8 (1 to 3 bytes).
std::string_view cp437_utf8(std::uint8_t code);
// The code of a typed character, or -1.  Pictures of control codes (1-31, 127) give -1, so that
// pasting an arrow glyph never acts as Esc or Enter.  Accepts the usual look-alikes (U+03B2 beta
// for 225, U+03BC micro for 230, U+2126 Ohm for 234, U+25C6, U+25B6, U+25C0).
int cp437_from_unicode(char32_t ch);

}  // namespace qb::console

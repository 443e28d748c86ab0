// The code pages text is kept in on the way into and out of the system.  A data file's text is
// bytes in the code page its header's language byte names (byte 29; 0 reads as 437, the PC's own);
// other systems' files are UTF-8 or one of the DOS and Windows code pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::codepage {

enum class CodePage { utf8, cp437, cp850, cp1252 };

// "UTF-8", "437", "850", "1252".
std::string_view code_page_name(CodePage page);

// The language byte written for a code page's text (437: 0x01, 850: 0x02, 1252: 0x03).
// REQUIRES: page is not utf8.
std::uint8_t language_byte(CodePage page);

struct LanguageByte {
    CodePage page = CodePage::cp437;
    bool known = false;  // false: the byte names no code page we read; its text is read as 437
};
// 0x00, 0x01 and 0x1B: 437; 0x02: 850; 0x03 and 0x57: 1252; anything else unknown (read as 437).
LanguageByte code_page_of(std::uint8_t language_byte);

// What the Database Format screen says of a language byte: "437 (01h)", "437 (none given)",
// "unknown (64h), read as 437".
std::string language_byte_text(std::uint8_t language_byte);

// Converts text between two code pages (or UTF-8).  Characters `to` has no place for, and bytes
// that are not UTF-8 when `from` is UTF-8, become '?' and are counted in *lost (may be null).
// Bytes below 0x80 pass unchanged in every direction.
void convert(std::string_view text, CodePage from, CodePage to, std::string* out,
             std::size_t* lost = nullptr);
std::string converted(std::string_view text, CodePage from, CodePage to,
                      std::size_t* lost = nullptr);

}  // namespace qb::codepage

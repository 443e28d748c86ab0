/*
 * Converts text between UTF-8 and three single-byte code pages with Unicode as the middle step,
 * and maps code pages to and from a header's language byte. convert copies runs of ASCII as they
 * stand, turns each other character into a code point through decode_utf8 or unicode_of, then
 * writes it with append_utf8 or looks it up in a table from reverse_of. The reverse tables are
 * built from unicode_of itself, so a change to a forward table carries over to both directions.
 * They are the only state kept between calls.
 */
#include "codepage/code_page.h"

#include <array>
#include <vector>

#include "platform/console/cp437.h"

namespace qb::codepage {
namespace {

// Codes 0x80-0xFF.  Code page 1252's five unassigned bytes keep their value (U+0081 ...), as
// Windows itself converts them, so every byte survives a round trip.
constexpr std::array<char16_t, 128> kHigh850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};                                                                   // 0xA0-0xFF are U+00A0-U+00FF

char32_t unicode_of(CodePage page, std::uint8_t byte) {
    // ASCII returns before the switch, so `byte - 0x80` below starts at 0: in code page 850, 0x82
    // reads entry 2, U+00E9.
    if (byte < 0x80) return byte;
    switch (page) {
        case CodePage::cp437:
            return console::cp437_glyph(byte);
        case CodePage::cp850:
            return kHigh850[byte - 0x80];
        case CodePage::cp1252:
            // The table covers just 0x80-0x9F, so the test against 0xA0 also keeps the index
            // inside its 32 entries.
            return byte < 0xA0 ? kHigh1252[byte - 0x80] : char32_t{byte};
        case CodePage::utf8:
            break;
    }
    return byte;
}

// Unicode to byte for one code page: every character of the tables lies below U+2600.
constexpr char32_t kReverseLimit = 0x2600;
// Indexed by character, giving the byte. Only bytes from 0x80 up are stored, which leaves 0 free
// as the mark for a missing character.
struct Reverse {
    std::vector<std::uint8_t> byte;  // 0: no such character
};

const Reverse& reverse_of(CodePage page) {
    // Filled at the first call and shared by later ones; the language makes this first
    // initialisation thread-safe. The utf8 slot keeps an empty vector and must not be indexed;
    // convert does not ask for it.
    static const std::array<Reverse, 4> tables = [] {
        std::array<Reverse, 4> t;
        for (CodePage p : {CodePage::cp437, CodePage::cp850, CodePage::cp1252}) {
            Reverse& r = t[static_cast<std::size_t>(p)];
            r.byte.assign(kReverseLimit, 0);
            // Going down leaves the lowest byte in place should two bytes of a page give the same
            // character.
            for (int b = 0xFF; b >= 0x80; --b) {
                const char32_t ch = unicode_of(p, static_cast<std::uint8_t>(b));
                if (ch < kReverseLimit) r.byte[ch] = static_cast<std::uint8_t>(b);
            }
        }
        return t;
    }();
    return tables[static_cast<std::size_t>(page)];
}

void append_utf8(char32_t ch, std::string* out) {
    if (ch < 0x80) {
        out->push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        // Two bytes carry 5 + 6 bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
        out->push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC gives E2 82 AC.
        out->push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

// Decodes one UTF-8 character at text[*at] (not ASCII); advances *at.  0xFFFFFFFF: not UTF-8.
constexpr char32_t kBad = 0xFFFFFFFF;
// Each failure moves *at by one byte, however long a sequence the lead announced. The caller so
// gets past bad input without an endless loop, and a good character right after a broken lead is
// still read.
char32_t decode_utf8(std::string_view text, std::size_t* at) {
    const auto lead = static_cast<std::uint8_t>(text[*at]);
    int extra = 0;
    char32_t ch = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past
    // U+10FFFF, so the ranges leave them out, as they do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        ch = lead & 0x07;
    } else {
        ++*at;
        return kBad;
    }
    // The last continuation byte sits at *at + extra, so that index must lie inside the text: a
    // lone C3 has 0 + 1 >= 1 and is bad.
    if (*at + static_cast<std::size_t>(extra) >= text.size()) {
        ++*at;
        return kBad;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<std::uint8_t>(text[*at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            ++*at;
            return kBad;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Indexed by the number of continuation bytes: E0 80 AF decodes to 0x2F, below the 0x800 that
    // a three-byte form must reach.
    if (ch < kMinimum[extra] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
        ++*at;
        return kBad;
    }
    *at += static_cast<std::size_t>(extra) + 1;
    return ch;
}

}  // namespace

std::string_view code_page_name(CodePage page) {
    switch (page) {
        case CodePage::utf8:
            return "UTF-8";
        case CodePage::cp437:
            return "437";
        case CodePage::cp850:
            return "850";
        case CodePage::cp1252:
            return "1252";
    }
    return "";
}

std::uint8_t language_byte(CodePage page) {
    switch (page) {
        case CodePage::cp850:
            return 0x02;
        case CodePage::cp1252:
            return 0x03;
        default:
            return 0x01;
    }
}

LanguageByte code_page_of(std::uint8_t byte) {
    // Not a plain inverse of language_byte: several bytes read as one page, so 0x1B is read as 437
    // but would be written back as 0x01.
    switch (byte) {
        case 0x00:
        case 0x01:
        case 0x1B:
            return {CodePage::cp437, true};
        case 0x02:
            return {CodePage::cp850, true};
        case 0x03:
        case 0x57:
            return {CodePage::cp1252, true};
        default:
            return {CodePage::cp437, false};
    }
}

std::string language_byte_text(std::uint8_t byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string hex = {kHex[byte >> 4], kHex[byte & 15], 'h'};
    const LanguageByte lb = code_page_of(byte);
    if (!lb.known) return "unknown (" + hex + "), read as 437";
    // 0 counts as known, so it has to be caught before the general form, which would show it as
    // "437 (00h)".
    if (byte == 0) return "437 (none given)";
    return std::string(code_page_name(lb.page)) + " (" + hex + ")";
}

void convert(std::string_view text, CodePage from, CodePage to, std::string* out,
             std::size_t* lost) {
    // The output is emptied before the input is read, so text must not be a view into *out.
    out->clear();
    // Only a first estimate: going to UTF-8, one byte can become two or three and the string grows
    // further.
    out->reserve(text.size());
    std::size_t missing = 0;
    // A null table stands for UTF-8 output, where every decoded character has a place.
    const Reverse* reverse = to == CodePage::utf8 ? nullptr : &reverse_of(to);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte < 0x80) {  // a run of ASCII is the same in every code page
            std::size_t end = at + 1;
            while (end < text.size() && static_cast<std::uint8_t>(text[end]) < 0x80) ++end;
            out->append(text, at, end - at);
            at = end;
            continue;
        }
        char32_t ch = 0;
        if (from == CodePage::utf8) {
            ch = decode_utf8(text, &at);
        } else {
            ch = unicode_of(from, byte);
            ++at;
        }
        // This adds one '?' for each byte skipped, whereas a well-formed character the target
        // lacks costs one '?' for the whole sequence.
        if (ch == kBad) {
            ++missing;
            out->push_back('?');
        } else if (reverse == nullptr) {
            append_utf8(ch, out);
        } else if (ch < 0x80) {
            out->push_back(static_cast<char>(ch));
        } else if (ch < kReverseLimit && reverse->byte[ch] != 0) {
            // The limit was tested before the lookup, since the table ends at 0x25FF; a character
            // such as U+1F600 would index past it.
            out->push_back(static_cast<char>(reverse->byte[ch]));
        } else {
            ++missing;
            out->push_back('?');
        }
    }
    // Added to, not set, so a caller can sum the losses of many calls; it must start the counter
    // at 0 itself.
    if (lost != nullptr) *lost += missing;
}

std::string converted(std::string_view text, CodePage from, CodePage to, std::size_t* lost) {
    std::string out;
    convert(text, from, to, &out, lost);
    return out;
}

}  // namespace qb::codepage

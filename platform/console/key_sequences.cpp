#include "platform/console/key_sequences.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/key_codes.h"

namespace qb::console {
namespace {

// The keys that terminals send as sequences, and their BIOS scan codes alone and with Shift,
// Ctrl and Alt (enhanced keyboard).  Shift with a cursor key is the key itself on the PC.
enum Base : std::uint8_t {
    kF1,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kHome,
    kUp,
    kPageUp,
    kLeft,
    kRight,
    kEnd,
    kDown,
    kPageDown,
    kInsert,
    kDelete,
    kBackTab,
    kBaseCount
};

struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes scan_codes(Base base) {
    if (base <= kF10) {
        const auto n = static_cast<std::uint8_t>(base);
        return {std::uint8_t(0x3B + n), std::uint8_t(0x54 + n), std::uint8_t(0x5E + n),
                std::uint8_t(0x68 + n)};
    }
    constexpr std::array<ScanCodes, kBaseCount - kF11> kOthers = {{
        {0x85, 0x87, 0x89, 0x8B},  // F11
        {0x86, 0x88, 0x8A, 0x8C},  // F12 (plain F12 is remapped below)
        {0x47, 0x47, 0x77, 0x97},  // Home
        {0x48, 0x48, 0x8D, 0x98},  // Up
        {0x49, 0x49, 0x84, 0x99},  // PgUp
        {0x4B, 0x4B, 0x73, 0x9B},  // Left
        {0x4D, 0x4D, 0x74, 0x9D},  // Right
        {0x4F, 0x4F, 0x75, 0x9F},  // End
        {0x50, 0x50, 0x91, 0xA0},  // Down
        {0x51, 0x51, 0x76, 0xA1},  // PgDn
        {0x52, 0x52, 0x92, 0xA2},  // Ins
        {0x53, 0x53, 0x93, 0xA3},  // Del
        {0x0F, 0x0F, 0x0F, 0x0F},  // Shift-Tab
    }};
    return kOthers[base - kF11];
}

// Ctrl wins over Alt, Alt over Shift: the PC has one code per key and shift state.
std::string key_of(Base base, unsigned modifiers) {
    const ScanCodes codes = scan_codes(base);
    // The Linux console switches to console 10 on Alt-F10 and many desktops take it too, so
    // plain F12, a key the PC keyboard of this system did not have, stands in for it.
    if (base == kF12 && modifiers == 0)
        return platform::keys::extended(platform::keys::kScanAltF10);
    if (modifiers & kCtrl) return platform::keys::extended(codes.ctrl);
    if (modifiers & kAlt) return platform::keys::extended(codes.alt);
    if (modifiers & kShift) return platform::keys::extended(codes.shift);
    return platform::keys::extended(codes.plain);
}

// "1;5" -> {1, 5}; an empty field counts as 1 (the default).  nullopt for anything odd.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> values;
    while (true) {
        const std::size_t semi = text.find(';');
        const std::string_view field = text.substr(0, semi);
        int value = 1;
        if (!field.empty()) {
            auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
        }
        values.push_back(value);
        if (semi == std::string_view::npos) return values;
        text.remove_prefix(semi + 1);
    }
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (Meta 8 is taken as Alt).
unsigned modifier_bits(int parameter) {
    if (parameter < 1 || parameter > 16) return 0;
    const unsigned bits = static_cast<unsigned>(parameter - 1);
    return (bits & 7u) | ((bits & 8u) ? kAlt : 0u);
}

std::optional<Base> letter_base(char final) {
    switch (final) {
        case 'A':
            return kUp;
        case 'B':
            return kDown;
        case 'C':
            return kRight;
        case 'D':
            return kLeft;
        case 'H':
            return kHome;
        case 'F':
            return kEnd;
        case 'P':
            return kF1;
        case 'Q':
            return kF2;
        case 'R':
            return kF3;
        case 'S':
            return kF4;
        case 'Z':
            return kBackTab;
        default:
            return std::nullopt;
    }
}

struct TildeKey {
    Base base;
    unsigned modifiers;
};

// The numbers of `CSI n ~`: xterm/VTE/tmux, rxvt (7, 8, 11-14) and the Linux console's
// Shift-F1..F8 (25-34).
std::optional<TildeKey> tilde_base(int n) {
    switch (n) {
        case 1:
        case 7:
            return TildeKey{kHome, 0};
        case 2:
            return TildeKey{kInsert, 0};
        case 3:
            return TildeKey{kDelete, 0};
        case 4:
        case 8:
            return TildeKey{kEnd, 0};
        case 5:
            return TildeKey{kPageUp, 0};
        case 6:
            return TildeKey{kPageDown, 0};
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return TildeKey{static_cast<Base>(kF1 + n - 11), 0};
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return TildeKey{static_cast<Base>(kF6 + n - 17), 0};
        case 23:
            return TildeKey{kF11, 0};
        case 24:
            return TildeKey{kF12, 0};
        case 25:
        case 26:
            return TildeKey{static_cast<Base>(kF1 + n - 25), kShift};
        case 28:
        case 29:
            return TildeKey{static_cast<Base>(kF3 + n - 28), kShift};
        case 31:
        case 32:
        case 33:
        case 34:
            return TildeKey{static_cast<Base>(kF5 + n - 31), kShift};
        default:
            return std::nullopt;
    }
}

// rxvt marks modifiers of tilde keys in the final byte instead of a parameter.
unsigned rxvt_final_bits(char final) {
    switch (final) {
        case '$':
            return kShift;
        case '^':
            return kCtrl;
        case '@':
            return kCtrl | kShift;
        default:
            return 0;
    }
}

std::string tilde_key(const std::vector<int>& values, char final, unsigned extra) {
    if (values.size() > 2) return {};
    const std::optional<TildeKey> key = tilde_base(values[0]);
    if (!key) return {};
    const unsigned from_parameter = values.size() == 2 ? modifier_bits(values[1]) : 0;
    return key_of(key->base, key->modifiers | from_parameter | rxvt_final_bits(final) | extra);
}

// Letter keys: `CSI A`, `CSI 1;5A`, and the older `CSI 5A` / `SS3 5P` with the modifier alone.
std::string letter_key(const std::vector<int>& values, Base base, unsigned extra) {
    if (values.size() > 2) return {};
    const int modifier = values.size() == 2 ? values[1] : values[0];
    return key_of(base, modifier_bits(modifier) | extra);
}

// rxvt: SS3 a..d are Ctrl-Up/Down/Right/Left, CSI a..d the shifted arrows.
std::optional<Base> rxvt_arrow(char final) {
    switch (final) {
        case 'a':
            return kUp;
        case 'b':
            return kDown;
        case 'c':
            return kRight;
        case 'd':
            return kLeft;
        default:
            return std::nullopt;
    }
}

// The keypad in application mode (SS3 M = Enter, SS3 j..y = * + , - . / 0..9, SS3 X = "=").
std::string keypad_key(char final) {
    if (final == 'M') return std::string(1, platform::keys::kEnter);
    if (final == 'X') return "=";
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y') return std::string(1, kKeypad[final - 'j']);
    return {};
}

}  // namespace

std::string csi_key(std::string_view parameters, char final, unsigned extra) {
    const std::optional<std::vector<int>> values = numbers(parameters);
    if (!values) return {};
    if (final == '~' || rxvt_final_bits(final) != 0) return tilde_key(*values, final, extra);
    if (const std::optional<Base> base = letter_base(final))
        return letter_key(*values, *base, extra);
    if (const std::optional<Base> arrow = rxvt_arrow(final)) return key_of(*arrow, kShift | extra);
    return {};
}

std::string ss3_key(std::string_view parameters, char final, unsigned extra) {
    const std::optional<std::vector<int>> values = numbers(parameters);
    if (!values) return {};
    if (const std::optional<Base> base = letter_base(final); base && final != 'Z')
        return letter_key(*values, *base, extra);
    if (!parameters.empty()) return {};
    if (const std::optional<Base> arrow = rxvt_arrow(final)) return key_of(*arrow, kCtrl | extra);
    return extra == 0 ? keypad_key(final) : std::string();
}

std::string linux_fkey(char letter, unsigned extra) {
    if (letter < 'A' || letter > 'E') return {};
    return key_of(static_cast<Base>(kF1 + (letter - 'A')), extra);
}

std::string alt_key(std::uint8_t byte) {
    // Alt-letter scan codes follow the rows of the keyboard: QWERTYUIOP, ASDFGHJKL, ZXCVBNM.
    constexpr std::array<std::uint8_t, 26> kLetters = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (byte >= 'a' && byte <= 'z') return platform::keys::extended(kLetters[byte - 'a']);
    if (byte >= 'A' && byte <= 'Z') return platform::keys::extended(kLetters[byte - 'A']);
    if (byte >= '1' && byte <= '9')
        return platform::keys::extended(static_cast<unsigned char>(0x78 + byte - '1'));
    switch (byte) {
        case '0':
            return platform::keys::extended(0x81);
        case '-':
            return platform::keys::extended(0x82);
        case '=':
            return platform::keys::extended(0x83);
        case '[':
            return platform::keys::extended(0x1A);
        case ']':
            return platform::keys::extended(0x1B);
        case 0x0D:
            return platform::keys::extended(0x1C);  // Alt-Enter
        case 0x08:
        case 0x7F:
            return platform::keys::extended(0x0E);  // Alt-Backspace
        // The Linux console sends Shift-Tab as a plain Tab; Alt-Tab (ESC Tab) stands in for it.
        case 0x09:
            return platform::keys::extended(platform::keys::kScanShiftTab);
        default:
            return {};
    }
}

}  // namespace qb::console

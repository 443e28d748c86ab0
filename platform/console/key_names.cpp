/*
 * Translates the name of a key, as written between angle brackets in a key script, into the string
 * that read_key would return for it. key_of_name lower-cases the name once and then tries the
 * fixed table, the function keys and the letter chords in that order, so the helpers and the table
 * deal only in lower case. Ordinary keys become one byte and the others an extended string built
 * from a scan code. A name that nothing recognises gives nullopt, which the script parser turns
 * into an error.
 */
#include "platform/console/key_names.h"

#include <array>
#include <cctype>

#include "platform/key_codes.h"

namespace qb::console {
namespace {

// Exactly one of the two codes is used: a non-zero character wins, and scan is read only when
// character is 0.
struct NamedKey {
    std::string_view name;
    unsigned char character;  // ordinary key, or 0 for an extended key
    unsigned char scan;
};

// Names must be lower case to match. The array size must equal the number of entries: a larger one
// would add a blank entry that matches the empty name. "lt" is here because a bare "<" opens a
// bracketed name in a script.
constexpr std::array<NamedKey, 24> kNamedKeys = {{
    {"enter", platform::keys::kEnter, 0},
    {"esc", platform::keys::kEscape, 0},
    {"tab", platform::keys::kTab, 0},
    {"bs", platform::keys::kBackspace, 0},
    {"c-bs", platform::keys::kClearField, 0},
    {"space", ' ', 0},
    {"lt", '<', 0},
    {"s-tab", 0, platform::keys::kScanShiftTab},
    {"up", 0, platform::keys::kScanUp},
    {"down", 0, platform::keys::kScanDown},
    {"left", 0, platform::keys::kScanLeft},
    {"right", 0, platform::keys::kScanRight},
    {"pgup", 0, platform::keys::kScanPageUp},
    {"pgdn", 0, platform::keys::kScanPageDown},
    {"home", 0, platform::keys::kScanHome},
    {"end", 0, platform::keys::kScanEnd},
    {"ins", 0, platform::keys::kScanInsert},
    {"del", 0, platform::keys::kScanDelete},
    {"c-left", 0, platform::keys::kScanCtrlLeft},
    {"c-right", 0, platform::keys::kScanCtrlRight},
    {"c-home", 0, platform::keys::kScanCtrlHome},
    {"c-end", 0, platform::keys::kScanCtrlEnd},
    {"c-pgup", 0, platform::keys::kScanCtrlPageUp},
    {"c-pgdn", 0, platform::keys::kScanCtrlPageDown},
}};

// Alt-letter scan codes in alphabetical order (keyboard rows QWERTYUIOP, ASDFGHJKL, ZXCVBNM).
constexpr std::array<unsigned char, 26> kAltLetters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which bytes above 0x7F would be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "f1".."f10" after an optional modifier prefix; 0 when not a function key.
int function_number(std::string_view name) {
    if (name.size() < 2 || name[0] != 'f') return 0;
    if (name == "f10") return 10;
    if (name.size() == 2 && name[1] >= '1' && name[1] <= '9') return name[1] - '0';
    return 0;
}

std::optional<std::string> function_key(std::string_view name) {
    // Plain F1..F10 0x3B.., Shift 0x54.., Ctrl 0x5E.., Alt 0x68.. (Alt-F10 = 0x71).
    unsigned char first = platform::keys::kScanF1;
    if (name.starts_with("s-")) first = 0x54;
    if (name.starts_with("c-")) first = 0x5E;
    if (name.starts_with("a-")) first = 0x68;
    // A changed base doubles as the sign that a two-character modifier was found. Only one is
    // removed, so "s-c-f1" leaves "c-f1" and is refused.
    if (first != platform::keys::kScanF1) name.remove_prefix(2);
    const int n = function_number(name);
    if (n == 0) return std::nullopt;
    // The ten codes of a group are consecutive: "c-f4" gives 0x5E + 4 - 1 = 0x61.
    return platform::keys::extended(static_cast<unsigned char>(first + n - 1));
}

std::optional<std::string> letter_chord(std::string_view name) {
    // The range check keeps the index within 0 to 25 for the table below.
    if (name.size() != 3 || name[1] != '-' || name[2] < 'a' || name[2] > 'z') return std::nullopt;
    const int index = name[2] - 'a';
    if (name[0] == 'a') return platform::keys::extended(kAltLetters[index]);
    // Ctrl-letters are the control codes 1 to 26, so "c-c" is 3; "a-q" instead looks up index 16
    // and gets scan code 0x10.
    if (name[0] == 'c') return std::string(1, static_cast<char>(index + 1));
    return std::nullopt;
}

}  // namespace

std::optional<std::string> key_of_name(std::string_view name) {
    const std::string key = lower(name);
    for (const NamedKey& named : kNamedKeys) {
        if (named.name != key) continue;
        if (named.character != 0) return std::string(1, static_cast<char>(named.character));
        return platform::keys::extended(named.scan);
    }
    // "a-f" shows why both are tried: without its prefix it is just "f", no function key, so it
    // falls through to the Alt-letter chord.
    if (auto f = function_key(key)) return f;
    return letter_chord(key);
}

}  // namespace qb::console

#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace qb::platform::console {
namespace {

using keys::extended;

std::string ch(char c) {
    return std::string(1, c);
}

// Feeds the bytes as one burst, then lets the Esc delay run out.
std::vector<std::string> decode(std::string_view bytes, std::uint8_t erase = 0x7F) {
    KeyDecoder decoder(erase);
    std::vector<std::string> keys;
    for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
    decoder.expire(keys);
    EXPECT_FALSE(decoder.pending());
    return keys;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
};

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    const std::vector<Case> cases = {
        {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {keys::f(1), keys::f(2), keys::f(3), keys::f(4)}},
        {"F5-F10",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {keys::f(5), keys::f(6), keys::f(7), keys::f(8), keys::f(9), keys::f(10)}},
        {"rxvt F1-F4", "\x1b[11~\x1b[14~", {keys::f(1), keys::f(4)}},
        {"Linux console F1-F5", "\x1b[[A\x1b[[E", {keys::f(1), keys::f(5)}},
        {"Shift/Ctrl/Alt-F1",
         "\x1b[1;2P\x1b[1;5P\x1b[1;3P",
         {extended(0x54), extended(0x5E), extended(0x68)}},
        {"Shift-F10 Ctrl-F10", "\x1b[21;2~\x1b[21;5~", {extended(0x5D), extended(0x67)}},
        {"Alt-F10", "\x1b[21;3~", {extended(keys::kScanAltF10)}},
        {"Alt-F10 as ESC prefix", "\x1b\x1b[21~", {extended(keys::kScanAltF10)}},
        {"F12 stands in for Alt-F10", "\x1b[24~", {extended(keys::kScanAltF10)}},
        {"F11", "\x1b[23~", {extended(0x85)}},
        {"Linux Shift-F1, Shift-F8", "\x1b[25~\x1b[34~", {extended(0x54), extended(0x5B)}},
        {"arrows CSI",
         "\x1b[A\x1b[B\x1b[C\x1b[D",
         {extended(keys::kScanUp), extended(keys::kScanDown), extended(keys::kScanRight),
          extended(keys::kScanLeft)}},
        {"arrows SS3 (application mode)",
         "\x1bOA\x1bOD",
         {extended(keys::kScanUp), extended(keys::kScanLeft)}},
        {"Home/End tmux and Linux",
         "\x1b[1~\x1b[4~",
         {extended(keys::kScanHome), extended(keys::kScanEnd)}},
        {"Home/End xterm",
         "\x1b[H\x1b[F\x1bOH\x1bOF",
         {extended(keys::kScanHome), extended(keys::kScanEnd), extended(keys::kScanHome),
          extended(keys::kScanEnd)}},
        {"Home/End rxvt", "\x1b[7~\x1b[8~", {extended(keys::kScanHome), extended(keys::kScanEnd)}},
        {"PgUp PgDn Ins Del",
         "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {extended(keys::kScanPageUp), extended(keys::kScanPageDown), extended(keys::kScanInsert),
          extended(keys::kScanDelete)}},
        {"Shift-Tab", "\x1b[Z", {extended(keys::kScanShiftTab)}},
        {"Ctrl-Left/Right",
         "\x1b[1;5D\x1b[1;5C",
         {extended(keys::kScanCtrlLeft), extended(keys::kScanCtrlRight)}},
        {"Ctrl-Home/End",
         "\x1b[1;5H\x1b[1;5F",
         {extended(keys::kScanCtrlHome), extended(keys::kScanCtrlEnd)}},
        {"Ctrl-PgUp/PgDn",
         "\x1b[5;5~\x1b[6;5~",
         {extended(keys::kScanCtrlPageUp), extended(keys::kScanCtrlPageDown)}},
        {"rxvt Ctrl keys",
         "\x1bOd\x1bOc\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
         {extended(keys::kScanCtrlLeft), extended(keys::kScanCtrlRight),
          extended(keys::kScanCtrlHome), extended(keys::kScanCtrlEnd),
          extended(keys::kScanCtrlPageUp), extended(keys::kScanCtrlPageDown)}},
        {"Shift-Left is Left, Ctrl-Shift-Left is Ctrl-Left",
         "\x1b[1;2D\x1b[1;6D",
         {extended(keys::kScanLeft), extended(keys::kScanCtrlLeft)}},
        {"Alt-e Alt-E Alt-1",
         "\x1b"
         "e\x1b"
         "E\x1b"
         "1",
         {extended(keys::kScanAltE), extended(keys::kScanAltE), extended(0x78)}},
        {"Alt-Tab stands in for Shift-Tab", "\x1b\t", {extended(keys::kScanShiftTab)}},
        {"ordinary keys", "aZ 9\r\t", {"a", "Z", " ", "9", ch(13), ch(9)}},
        {"Backspace and Ctrl-Backspace", "\x7f\x08", {ch(keys::kBackspace), ch(keys::kClearField)}},
        {"Ctrl-A, Ctrl-C stay characters", "\x01\x03", {ch(1), ch(3)}},
        {"Ctrl-Space", std::string("\0", 1), {extended(0x03)}},
        {"UTF-8 becomes code page 437",
         "\xc3\xa9\xe2\x95\x90\xc3\x87",
         {ch('\x82'), ch('\xcd'), ch('\x80')}},
        {"look-alikes: beta, micro", "\xce\xb2\xce\xbc", {ch('\xe1'), ch('\xe6')}},
        {"no code page 437 code: ignored",
         "\xe2\x82\xac"
         "a",
         {"a"}},
        {"glyphs of control codes are not keys", "\xe2\x86\x90\xe2\x99\xaa", {}},
        {"no-break space", "\xc2\xa0", {ch('\xff')}},
        {"invalid UTF-8 dropped", "\xff\x80\xc3(", {"("}},
        {"lone Esc", "\x1b", {ch(27)}},
        {"Esc Esc", "\x1b\x1b", {ch(27), ch(27)}},
        {"ESC [ alone is Alt-[", "\x1b[", {extended(0x1A)}},
        {"unknown CSI dropped", "\x1b[99~x\x1b[1;5Xy\x1b[?1;2cz", {"x", "y", "z"}},
        {"too many parameters dropped", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12~q", {"q"}},
        {"cut-off sequence then a key", "\x1b[1\x1b[A", {extended(keys::kScanUp)}},
        {"keypad application mode", "\x1bOM\x1bOq", {ch(13), "1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, EraseByteDecidesWhichIsBackspace) {
    EXPECT_EQ(decode("\x08\x7f", 0x08),
              (std::vector<std::string>{ch(keys::kBackspace), ch(keys::kClearField)}));
}

TEST(KeyDecoder, EscapeWaitsForTheDelayThenTheNextByteIsAKey) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed(0x1b, keys);
    EXPECT_TRUE(decoder.pending());
    EXPECT_TRUE(keys.empty());
    decoder.expire(keys);
    decoder.feed('x', keys);
    EXPECT_EQ(keys, (std::vector<std::string>{ch(27), "x"}));
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsStillOneKey) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    for (char c : std::string_view("\x1b[21")) decoder.feed(static_cast<std::uint8_t>(c), keys);
    EXPECT_TRUE(decoder.pending());
    for (char c : std::string_view(";3~")) decoder.feed(static_cast<std::uint8_t>(c), keys);
    EXPECT_EQ(keys, std::vector<std::string>{extended(keys::kScanAltF10)});
}

}  // namespace
}  // namespace qb::platform::console
